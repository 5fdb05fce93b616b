#pragma once
// The names a mark macro registers while the test program starts (file-local
// constants of several files, so a lock), and the suite a parameterised
// instantiation ("Prefix/Suite") belongs to.
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

class MarkedNames {
public:
    void Add(std::string name) {
        std::lock_guard hold(lock_);
        names_.insert(std::move(name));
    }
    bool Has(std::string_view name) const {
        std::lock_guard hold(lock_);
        return names_.find(name) != names_.end();
    }
    // In name order.
    std::vector<std::string> All() const {
        std::lock_guard hold(lock_);
        return {names_.begin(), names_.end()};
    }

private:
    mutable std::mutex lock_;
    std::set<std::string, std::less<>> names_;
};

// "Zooms/BandedBusyFrame" is an instantiation of "BandedBusyFrame".
inline std::string_view SuiteOfInstantiation(std::string_view suite) {
    if (const auto slash = suite.rfind('/'); slash != std::string_view::npos) suite.remove_prefix(slash + 1);
    return suite;
}

} // namespace kvtest
