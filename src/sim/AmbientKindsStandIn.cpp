// Stands in for the ambient object kinds until they are built: an object of
// every kind 0..6 that has no model, so it is never drawn, and flies its
// path with the base movement.
#include "sim/AmbientObject.h"

namespace {

class CStandInAmbientObject final : public CAmbientObject {
public:
    CStandInAmbientObject(int objectKind, CAmbientObjectManager& owner)
        : CAmbientObject(owner), standInKind(objectKind) {
        CStandInAmbientObject::Reset();
    }
    ~CStandInAmbientObject() override { CStandInAmbientObject::Release(); }
    void Reset() override {
        ResetBase();
        kind = standInKind;
        overlay = kind == kAmbientWhale ? 0 : 1;
        speed = 1.0f;
    }
    void Release() override {
        ReleaseRenderView();
        path.clear();
        ReleaseModel();
    }
    void DrawModel(float) override {}
    int LoadModel() override { return 0; }
    void ReleaseModel() override {}

private:
    int standInKind;
};

} // namespace

std::unique_ptr<CAmbientObject> CreateAmbientObject(int kind, CAmbientObjectManager& manager) {
    if (kind < 0 || kind >= kAmbientKindCount) return nullptr;
    return std::make_unique<CStandInAmbientObject>(kind, manager);
}

bool AmbientKindFieldsExtraCheck(int, AmbientConstKindFields) { return true; }
