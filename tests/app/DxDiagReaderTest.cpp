// The diagnostics reader: property types, text fields, the provider's
// start-up, the device lists that end at the first failing property, and the
// tree this machine's provider is built from.
#include "app/DxDiagReader.h"

#include "app/FixedMachine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Tree = std::shared_ptr<DxDiagMemoryContainer>;

// Each UTF-16 unit is narrowed to one char, so the result is right for ASCII only. The expected
// texts compared through it are ASCII; the surrogate pairs further down pass through it only in a
// failure message.
std::string Utf8(std::u16string_view text) { return std::string(text.begin(), text.end()); }
template<std::size_t N>
std::string Text(const DxText<N>& field) {
    // FieldText yields the text held in the fixed-size field, so comparisons made through this
    // helper do not see the zeros after it.
    return Utf8(FieldText(field));
}

using kvtest::FixedMachine;
// A provider over a tree, handed to the reader by its factory.
const auto Serve = kvtest::ServeDxDiagTree;

// A root with the system container and the three device lists, every
// record complete with empty values.
struct FakeMachine {
    // The members are shared handles into one tree. A test can change a record through them after
    // the tree is built, as long as it does so before the reader reads it.
    Tree root = std::make_shared<DxDiagMemoryContainer>();
    Tree system, displays, sounds, captures;
    FakeMachine() {
        system = root->AddChild(kDxDiagSystemContainer);
        AddDxDiagDefaultProperties(*system, DxDiagRecordKind::System);
        displays = root->AddChild(kDxDiagDisplayContainer);
        // The playback and capture lists sit one level deeper than the displays, under a common
        // sound container, and the reader has to walk down through it to find them.
        auto sound = root->AddChild("DxDiag_DirectSound");
        sounds = sound->AddChild("DxDiag_SoundDevices");
        captures = sound->AddChild("DxDiag_SoundCaptureDevices");
    }
    Tree AddDisplay(const char* description) {
        // One counter serves displays and sounds, so child names do not repeat: a display added
        // first is "display1" and a sound added next is "sound2".
        Tree d = displays->AddChild("display" + std::to_string(++count_));
        // The defaults go in first so that the description set afterwards replaces the default
        // one. A complete record matters because the first missing property would end the list.
        AddDxDiagDefaultProperties(*d, DxDiagRecordKind::Display);
        // Each byte of the description becomes one UTF-16 unit, so only ASCII descriptions come
        // out right.
        d->SetProp("szDescription", std::u16string(description, description + std::strlen(description)));
        return d;
    }
    Tree AddSound(const char16_t* description) {
        Tree s = sounds->AddChild("sound" + std::to_string(++count_));
        AddDxDiagDefaultProperties(*s, DxDiagRecordKind::Sound);
        s->SetProp("szDescription", std::u16string(description));
        return s;
    }

private:
    int count_ = 0;
};

// --- property types --------------------------------------------------------------

TEST(DxDiagReaderProperties, EachReaderTakesOnlyItsOwnTypeAndLeavesTheFieldAloneOtherwise) {
    DxDiagMemoryContainer c;
    c.SetProp("text", std::u16string(u"abc"));
    c.SetProp("u32", uint32_t{7});
    c.SetProp("i32", int32_t{-7});
    c.SetProp("bool", true);
    // A property that exists but holds no value is a wrong type, not a missing one: the table
    // expects kDxDiagInvalidArg for it and kDxDiagFail for an unknown name.
    c.SetProp("empty", DxDiagValue{});
    // The 64-bit reader has no property type of its own: it accepts text and refuses both 32-bit
    // kinds.
    enum Reader { kText, kU32, kI32, kBool, kInt64 };
    struct Case {
        Reader reader;
        const char* name;
        DxDiagResult want;
    } cases[] = {
        {kText, "text", kDxDiagOk},
        {kText, "u32", kDxDiagInvalidArg},
        {kText, "empty", kDxDiagInvalidArg},
        {kU32, "u32", kDxDiagOk},
        {kU32, "i32", kDxDiagInvalidArg},
        {kU32, "bool", kDxDiagInvalidArg},
        {kI32, "i32", kDxDiagOk},
        {kI32, "u32", kDxDiagInvalidArg},
        {kI32, "text", kDxDiagInvalidArg},
        {kBool, "bool", kDxDiagOk},
        {kBool, "i32", kDxDiagInvalidArg},
        {kBool, "u32", kDxDiagInvalidArg},
        {kInt64, "text", kDxDiagOk},
        {kInt64, "u32", kDxDiagInvalidArg},
        {kInt64, "i32", kDxDiagInvalidArg},
        {kText, "missing", kDxDiagFail},
        {kU32, "missing", kDxDiagFail},
    };
    for (const Case& k : cases) {
        std::array<char16_t, 8> text;
        // The outputs start with values that no property here holds, so a reader that writes to
        // its output before failing is caught below.
        text.fill(u'#');
        uint32_t u = 99;
        int32_t i = 99;
        uint64_t w = 99;
        DxDiagResult got = kDxDiagOk;
        switch (k.reader) {
        case kText: got = CDxDiagReader::GetTextProperty(c, k.name, text); break;
        case kU32: got = CDxDiagReader::GetU32Property(c, k.name, u); break;
        case kI32: got = CDxDiagReader::GetI32Property(c, k.name, i); break;
        // Booleans go into the same 32-bit output as signed integers, so the one marker in i
        // covers both readers.
        case kBool: got = CDxDiagReader::GetBoolProperty(c, k.name, i); break;
        case kInt64: got = CDxDiagReader::GetInt64Property(c, k.name, w); break;
        }
        EXPECT_EQ(got, k.want) << k.reader << " " << k.name;
        // Only the output handed to the chosen reader could have changed, but checking all four
        // keeps the loop the same for each kind. After a success the values are not checked here;
        // the tests below do that.
        if (got != kDxDiagOk) {
            EXPECT_EQ(text[0], u'#') << k.name;
            EXPECT_EQ(u, 99u);
            EXPECT_EQ(i, 99);
            EXPECT_EQ(w, 99u);
        }
    }
    // Result codes are signed, so the code with its top bit set is negative: 0x80070057 is
    // -2147024809 as a 32-bit integer.
    EXPECT_EQ(kDxDiagInvalidArg, static_cast<int32_t>(0x80070057u));
}

TEST(DxDiagReaderProperties, BooleansAreStoredAsZeroOrOne) {
    DxDiagMemoryContainer c;
    c.SetProp("yes", true);
    c.SetProp("no", false);
    // Starting from 5 means that a reader which reported success without writing would fail both
    // checks.
    int32_t v = 5;
    ASSERT_EQ(CDxDiagReader::GetBoolProperty(c, "yes", v), kDxDiagOk);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(CDxDiagReader::GetBoolProperty(c, "no", v), kDxDiagOk);
    EXPECT_EQ(v, 0);
}

// The field has five units, so at most four carry text. The emoji takes two units: after "ab" it
// fills units three and four and fits, but after "abc" only one unit is left, so it is dropped
// whole and the text ends at "abc".
TEST(DxDiagReaderProperties, TextsAreCutToCapacityLessOneAndAlwaysTerminated) {
    struct Case {
        std::u16string value;
        std::u16string want; // the whole 5-unit field
    } cases[] = {
        {u"abcdefgh", std::u16string(u"abcd\0", 5)},
        {u"abcd", std::u16string(u"abcd\0", 5)},
        {u"ab", std::u16string(u"ab\0\0\0", 5)},
        {u"", std::u16string(5, u'\0')},
        // A character of two units is not split; it goes whole.
        {u"abc\U0001F600", std::u16string(u"abc\0\0", 5)},
        {u"ab\U0001F600", std::u16string(u"ab\U0001F600\0", 5)},
    };
    for (const Case& k : cases) {
        DxDiagMemoryContainer c;
        c.SetProp("t", k.value);
        std::array<char16_t, 5> field;
        // Filling the field beforehand shows that the unused tail is cleared too: "ab" must give
        // two letters and three zeros, not one zero followed by old contents.
        field.fill(u'#');
        ASSERT_EQ(CDxDiagReader::GetTextProperty(c, "t", field), kDxDiagOk);
        EXPECT_EQ(std::u16string(field.begin(), field.end()), k.want) << Utf8(k.value);
    }
}

// Leading blanks and a sign are accepted, reading stops at the first character that is not a
// digit, and text without digits gives 0. A figure out of range is held at the nearest limit:
// 9223372036854775808 is one more than the largest signed value and comes back as that largest
// value.
TEST(DxDiagReaderProperties, SixtyFourBitFiguresAreReadFromDecimalText) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        const char16_t* text;
        int64_t want;
    } cases[] = {
        {u"17179869184", 17179869184},
        {u"  42 MB", 42},
        {u"+7", 7},
        {u"-1", -1},
        {u"", 0},
        {u"MB", 0},
        {u"9223372036854775807", kMax},
        {u"9223372036854775808", kMax},
        {u"99999999999999999999999", kMax},
        {u"-9223372036854775808", kMin},
        {u"-99999999999999999999999", kMin},
    };
    for (const Case& k : cases) {
        DxDiagMemoryContainer c;
        c.SetProp("n", std::u16string(k.text));
        // The marker shows that empty text and "MB" really write a 0 and count as success, rather
        // than leaving the field as it was.
        uint64_t v = 1234;
        ASSERT_EQ(CDxDiagReader::GetInt64Property(c, "n", v), kDxDiagOk);
        // The field is unsigned while the text may be negative. -1 is stored with all 64 bits set,
        // and the cast back to signed recovers it for the comparison.
        EXPECT_EQ(static_cast<int64_t>(v), k.want) << Utf8(k.text);
    }
}

// --- start-up -------------------------------------------------------------------------

class ScriptedProvider : public DxDiagProvider {
public:
    // Both results and the tree are fixed at construction, so a case can make either start-up step
    // fail on its own.
    ScriptedProvider(DxDiagResult init, DxDiagResult root, Tree tree)
        : init_(init), root_(root), tree_(std::move(tree)) {}
    DxDiagResult Initialize(const DxDiagInitParams&) override { return init_; }
    DxDiagResult GetRootContainer(std::shared_ptr<DxDiagContainer>& out) override {
        // The tree is handed out even when the result is a failure. The reader therefore has to go
        // by the returned code and cannot take a non-null pointer as success.
        out = tree_;
        return root_;
    }

private:
    DxDiagResult init_, root_;
    Tree tree_;
};

TEST(DxDiagReaderInit, ReturnsTheFirstFailingStep) {
    // The shared pointer keeps the tree after the temporary FakeMachine is gone. The factories
    // capture it by reference, so it has to be declared before the table that holds them.
    const Tree tree = FakeMachine().root;
    // The provider is scripted to return this code, so seeing it come out of Init shows that the
    // provider's own failure is passed on unchanged.
    constexpr DxDiagResult kDenied = static_cast<int32_t>(0x80070005u);
    struct Case {
        const char* name;
        DxDiagProviderFactory factory;
        DxDiagResult want;
    } cases[] = {
        {"no provider", [] { return std::unique_ptr<DxDiagProvider>(); }, kDxDiagPointer},
        {"initialisation fails", [&] { return std::make_unique<ScriptedProvider>(kDenied, kDxDiagOk, tree); }, kDenied},
        {"no root container", [&] { return std::make_unique<ScriptedProvider>(kDxDiagOk, kDenied, tree); }, kDenied},
        {"a null root", [] { return std::make_unique<ScriptedProvider>(kDxDiagOk, kDxDiagOk, nullptr); },
            kDxDiagPointer},
    };
    for (const Case& k : cases) {
        CDxDiagReader reader(k.factory);
        EXPECT_EQ(reader.Init(1), k.want) << k.name;
        // A failed Init leaves the reader as if it had not been started: Collect gives the same
        // code as on a reader without a provider, and there is no system record.
        EXPECT_EQ(reader.Collect(), kDxDiagInvalidArg) << k.name;
        EXPECT_EQ(reader.systemRecord(), nullptr) << k.name;
    }
}

TEST(DxDiagReaderInit, InitialisesTheProviderWithTheParameterBlock) {
    auto provider = std::make_unique<DxDiagMemoryProvider>(FakeMachine().root);
    // The raw pointer is taken before ownership moves to the reader, and it is good only while the
    // reader holds the provider.
    DxDiagMemoryProvider* seen = provider.get();
    // The factory moves the provider out, so it can serve one Init only; a second call would hand
    // over a null pointer.
    CDxDiagReader reader([&provider] { return std::move(provider); });
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    EXPECT_EQ(seen->initializeCount, 1);
    EXPECT_EQ(seen->params.size, 16u);
    EXPECT_EQ(seen->params.headerVersion, 111u);
    // This matches the 1 given to Init above.
    EXPECT_EQ(seen->params.allowWhqlChecks, 1);
    EXPECT_EQ(seen->params.reserved, 0u);
}

TEST(DxDiagReaderInit, CollectNeedsAProviderAndCleanupDropsEverything) {
    FakeMachine m;
    m.AddDisplay("card");
    CDxDiagReader reader(Serve(m.root));
    // Before Init there is no provider to read from, so Collect refuses instead of reporting empty
    // lists as a success.
    EXPECT_EQ(reader.Collect(), kDxDiagInvalidArg);
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    ASSERT_EQ(reader.Collect(), kDxDiagOk);
    EXPECT_NE(reader.systemRecord(), nullptr);
    EXPECT_EQ(reader.displayDevices().size(), 1u);
    // Collecting again reads afresh rather than adding to the lists.
    ASSERT_EQ(reader.Collect(), kDxDiagOk);
    EXPECT_EQ(reader.displayDevices().size(), 1u);
    // Cleanup drops the provider along with the records, so a later Collect is refused until Init
    // is called again.
    reader.Cleanup();
    EXPECT_EQ(reader.systemRecord(), nullptr);
    EXPECT_TRUE(reader.displayDevices().empty());
    EXPECT_EQ(reader.Collect(), kDxDiagInvalidArg);
}

// --- records and lists ---------------------------------------------------------------------

TEST(DxDiagReaderLists, AFailingPropertyEndsTheListAndKeepsWhatWasRead) {
    FakeMachine m;
    m.AddDisplay("first")->SetProp("szChipType", std::u16string(u"chip 1"));
    Tree second = m.AddDisplay("second");
    second->SetProp("szManufacturer", std::u16string(u"maker 2"));
    second->SetProp("szDACType", std::u16string(u"dac 2"));
    // The width is given a real value so that the 0 expected below can only mean that it was not
    // read.
    second->SetProp("dwWidth", uint32_t{640});
    second->RemoveProp("szChipType"); // between szManufacturer and szDACType
    m.AddDisplay("third");
    m.AddSound(u"speaker");

    CDxDiagReader reader(Serve(m.root));
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    // The code of the property that stopped the reading becomes the result of the whole list: here
    // kDxDiagFail, for a missing name.
    EXPECT_EQ(reader.ReadDisplayDevices(), kDxDiagFail);
    // The count is one complete record plus the one that was cut short; the failing device is not
    // thrown away.
    ASSERT_EQ(reader.displayDevices().size(), 2u);
    // This reference belongs to the current lists. It must not be used after the Collect below,
    // which reads them afresh.
    const DxDiagDisplayRecord& kept = *reader.displayDevices()[1];
    EXPECT_EQ(Text(kept.szDescription), "second");
    EXPECT_EQ(Text(kept.szManufacturer), "maker 2");
    EXPECT_EQ(Text(kept.szDACType), "");
    EXPECT_EQ(kept.dwWidth, 0u);
    EXPECT_EQ(Text(reader.displayDevices()[0]->szChipType), "chip 1");

    // Collect goes on to the other lists whatever the displays gave.
    ASSERT_EQ(reader.Collect(), kDxDiagOk);
    EXPECT_EQ(reader.displayDevices().size(), 2u);
    ASSERT_EQ(reader.soundDevices().size(), 1u);
    EXPECT_EQ(Utf8(FieldText(reader.soundDevices()[0]->szDescription)), "speaker");
}

TEST(DxDiagReaderLists, APropertyOfAnotherTypeEndsTheListToo) {
    FakeMachine m;
    // Setting the property again replaces the number with text. The name is still found, so the
    // list ends with kDxDiagInvalidArg and not with the kDxDiagFail of a missing property.
    m.AddSound(u"one")->SetProp("dwFlags", std::u16string(u"3"));
    m.AddSound(u"two");
    CDxDiagReader reader(Serve(m.root));
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    EXPECT_EQ(reader.ReadSoundDevices(), kDxDiagInvalidArg);
    // The first device is kept, with the description that was read before its flags failed, and
    // the second is not reached.
    ASSERT_EQ(reader.soundDevices().size(), 1u);
    EXPECT_EQ(Utf8(FieldText(reader.soundDevices()[0]->szDescription)), "one");
}

TEST(DxDiagReaderLists, MissingContainersLeaveTheirPartEmpty) {
    // The root exists but has no children. That is enough for Init, and the gaps show up only when
    // the separate parts are read.
    const Tree root = std::make_shared<DxDiagMemoryContainer>();
    CDxDiagReader reader(Serve(root));
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    EXPECT_EQ(reader.ReadSystemRecord(), kDxDiagFail);
    EXPECT_EQ(reader.ReadDisplayDevices(), kDxDiagFail);
    EXPECT_EQ(reader.ReadSoundDevices(), kDxDiagFail);
    EXPECT_EQ(reader.ReadCaptureDevices(), kDxDiagFail);
    // Collect reports success although each of the four parts has just failed on its own. A caller
    // that needs to know whether a part was read must call that part's method or look at the
    // records.
    EXPECT_EQ(reader.Collect(), kDxDiagOk);
    EXPECT_EQ(reader.systemRecord(), nullptr);
    EXPECT_TRUE(reader.displayDevices().empty());
    EXPECT_TRUE(reader.soundDevices().empty());
    EXPECT_TRUE(reader.captureDevices().empty());
}

TEST(DxDiagReaderLists, AFailingSystemPropertyLeavesTheRestOfTheRecordZero) {
    FakeMachine m;
    m.system->SetProp("dwOSMajorVersion", uint32_t{6});
    m.system->SetProp("szProcessorEnglish", std::u16string(u"Chip"));
    m.system->SetProp("szBIOSEnglish", std::u16string(u"bios"));
    m.system->SetProp("szMachineNameLocalized", std::u16string(u"box"));
    // The model is read after the processor and before the BIOS text and the machine name. The
    // values set on both sides of it therefore show exactly where reading stopped.
    m.system->RemoveProp("szSystemModelEnglish");
    CDxDiagReader reader(Serve(m.root));
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    EXPECT_EQ(reader.ReadSystemRecord(), kDxDiagFail);
    const DxDiagSystemRecord* s = reader.systemRecord();
    // A record that was begun is kept even though the read failed. The pointer is null when the
    // system container itself is missing, as in the test above.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dwOSMajorVersion, 6u);
    EXPECT_EQ(Text(s->szProcessorEnglish), "Chip");
    EXPECT_EQ(Text(s->szBIOSEnglish), "");
    EXPECT_EQ(Text(s->szMachineNameLocalized), "");
}

// The first index is the function number less 0x80000009 and the second is the group of 32 bits.
// So 0x8000000a with bits 32 to 63 lands in [1][1], and 0x80000018 with bits 96 to 127 lands in
// [15][3].
TEST(DxDiagReaderLists, ReadsTheExtendedProcessorMasksByTheirNumberedNames) {
    FakeMachine m;
    m.system->SetProp("ExtendedCPUFunctionBitmasks_0x80000009_bits0_31", uint32_t{5});
    m.system->SetProp("ExtendedCPUFunctionBitmasks_0x8000000a_bits32_63", uint32_t{6});
    m.system->SetProp("ExtendedCPUFunctionBitmasks_0x80000018_bits96_127", uint32_t{7});
    CDxDiagReader reader(Serve(m.root));
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    EXPECT_EQ(reader.ReadSystemRecord(), kDxDiagOk);
    const auto& masks = reader.systemRecord()->extendedCpuFunctionBitmasks;
    EXPECT_EQ(masks[0][0], 5u);
    EXPECT_EQ(masks[1][1], 6u);
    EXPECT_EQ(masks[15][3], 7u);
}

TEST(DxDiagReaderLists, ReadsTheDeinterlaceListOfADisplayAndCaptureDevices) {
    FakeMachine m;
    Tree display = m.AddDisplay("card");
    // This text is read after the nested list, so finding it in the record shows that the reader
    // returns to the display's own properties once the list is done.
    display->SetProp("szD3DStatusEnglish", std::u16string(u"after the list"));
    auto dxva = display->AddChild(kDxDiagDxvaContainer);
    for (uint32_t i = 0; i < 2; ++i) {
        Tree mode = dxva->AddChild("mode" + std::to_string(i));
        AddDxDiagDefaultProperties(*mode, DxDiagRecordKind::Dxva);
        // The modes get 10 and 11, so the check on the second entry also shows that the order of
        // the children is kept.
        mode->SetProp("dwNumForwardRefSamples", i + 10);
    }
    Tree capture = m.captures->AddChild("mic");
    AddDxDiagDefaultProperties(*capture, DxDiagRecordKind::Capture);
    capture->SetProp("szDescription", std::u16string(u"microphone"));
    capture->SetProp("dwFormats", uint32_t{0xFFF});

    CDxDiagReader reader(Serve(m.root));
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    ASSERT_EQ(reader.Collect(), kDxDiagOk);
    ASSERT_EQ(reader.displayDevices().size(), 1u);
    const DxDiagDisplayRecord& d = *reader.displayDevices()[0];
    ASSERT_EQ(d.dxvaDeinterlaceCaps.size(), 2u);
    EXPECT_EQ(d.dxvaDeinterlaceCaps[1].dwNumForwardRefSamples, 11u);
    EXPECT_EQ(Text(d.szD3DStatusEnglish), "after the list");
    ASSERT_EQ(reader.captureDevices().size(), 1u);
    EXPECT_EQ(Text(reader.captureDevices()[0]->szDescription), "microphone");
    EXPECT_EQ(reader.captureDevices()[0]->dwFormats, 0xFFFu);
}

TEST(DxDiagReaderLists, LongTextsAreCutToTheirFieldsCapacities) {
    FakeMachine m;
    // The description field holds 200 units and the chip type 100, so 250 and 150 characters are
    // cut to 199 and 99, leaving one unit for the end mark. The temporary string lives until the
    // end of the statement, long enough for AddDisplay to copy it.
    m.AddDisplay(std::string(250, 'd').c_str())->SetProp("szChipType", std::u16string(150, u'c'));
    CDxDiagReader reader(Serve(m.root));
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    ASSERT_EQ(reader.Collect(), kDxDiagOk);
    // Using at() makes an empty list throw, which fails the test cleanly instead of reading past
    // the end.
    const DxDiagDisplayRecord& d = *reader.displayDevices().at(0);
    EXPECT_EQ(Text(d.szDescription), std::string(199, 'd'));
    EXPECT_EQ(d.szDescription[199], u'\0');
    EXPECT_EQ(Text(d.szChipType), std::string(99, 'c'));
}

// --- this machine's provider ---------------------------------------------------------------

TEST(DxDiagMachineProvider, DescribesTheMachineInTheFieldsTheLoadingScreenShows) {
    const MachineDescription d = FixedMachine();
    CDxDiagReader reader(Serve(BuildMachineDxDiagTree(d)));
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    // Every property of every record is there: no part ends early.
    EXPECT_EQ(reader.ReadSystemRecord(), kDxDiagOk);
    // The parts are read one by one because Collect returns success even when a part ends early,
    // and so could not show a property missing from the built tree.
    EXPECT_EQ(reader.ReadDisplayDevices(), kDxDiagOk);
    EXPECT_EQ(reader.ReadSoundDevices(), kDxDiagOk);
    EXPECT_EQ(reader.ReadCaptureDevices(), kDxDiagOk);

    const DxDiagSystemRecord& s = *reader.systemRecord();
    EXPECT_EQ(Text(s.szMachineNameLocalized), "testbox");
    EXPECT_EQ(Text(s.szOSExLongEnglish), "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64)");
    EXPECT_EQ(Text(s.szOSEnglish), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(Text(s.szSystemManufacturerEnglish), "Maker Inc.");
    EXPECT_EQ(Text(s.szSystemModelEnglish), "Model 7");
    EXPECT_EQ(Text(s.szBIOSEnglish), "BIOS Co. 1.2.3, 01/02/2023");
    EXPECT_EQ(Text(s.szProcessorEnglish), "Fast Chip (2 CPUs)");
    EXPECT_EQ(Text(s.szPhysicalMemoryEnglish), "4096MB RAM");
    EXPECT_EQ(Text(s.szPageFileEnglish), "512MB used, 512MB available");
    EXPECT_EQ(Text(s.szDirectXVersionLongEnglish), "SDL 2.0.0 (software device)");
    // The text above rounds to megabytes while this field holds bytes. 4096 << 20 is 4294967296,
    // one more than 32 bits can hold, so the constant has to be 64 bits wide.
    EXPECT_EQ(s.ullPhysicalMemory, 4096ull << 20);
    EXPECT_EQ(s.ullUsedPageFile, 512ull << 20);
    // The version numbers agree with the start of the kernel release in the long name,
    // 6.1.0-18-amd64: major 6, minor 1.
    EXPECT_EQ(s.dwOSMajorVersion, 6u);
    EXPECT_EQ(s.dwOSMinorVersion, 1u);
    EXPECT_EQ(s.dwOSBuildNumber, 0u);

    ASSERT_EQ(reader.displayDevices().size(), 1u);
    const DxDiagDisplayRecord& v = *reader.displayDevices()[0];
    EXPECT_EQ(Text(v.szDisplayMemoryLocalized), "256 MB");
    EXPECT_EQ(Text(v.szDisplayMemoryEnglish), "256 MB");
    EXPECT_EQ(Text(v.szDisplayModeLocalized), "1280 x 800 (32 bit) (60Hz)");
    EXPECT_EQ(Text(v.szDACType), "headless");
    // A machine whose display has no name still gets a visible placeholder in this field.
    EXPECT_EQ(Text(v.szMonitorName), "(none)");
    EXPECT_EQ(v.dwWidth, 1280u);
    EXPECT_EQ(v.bNoHardware, 1);
    // No audio driver is open: no sound device, and no capture device ever.
    EXPECT_TRUE(reader.soundDevices().empty());
    EXPECT_TRUE(reader.captureDevices().empty());
}

TEST(DxDiagMachineProvider, NamesTheOpenDriversAndTheDisplay) {
    MachineDescription d = FixedMachine();
    d.media.videoDriver = "x11";
    d.media.audioDriver = "pulseaudio";
    d.media.displayName = "Panel 24";
    // An unknown refresh rate is given as 0. The mode text then leaves out the whole "(60Hz)" part
    // instead of showing "(0Hz)".
    d.displayRefreshRate = 0;
    CDxDiagReader reader(Serve(BuildMachineDxDiagTree(d)));
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    ASSERT_EQ(reader.Collect(), kDxDiagOk);
    const DxDiagDisplayRecord& v = *reader.displayDevices().at(0);
    EXPECT_EQ(Text(v.szDACType), "x11");
    EXPECT_EQ(Text(v.szMonitorName), "Panel 24");
    EXPECT_EQ(Text(v.szDisplayModeLocalized), "1280 x 800 (32 bit)");
    // Naming an audio driver is what brings the sound device into being; the description without
    // one, in the test above, gives an empty list. With no output named, the driver's name also
    // serves as the device's description.
    ASSERT_EQ(reader.soundDevices().size(), 1u);
    EXPECT_EQ(Text(reader.soundDevices()[0]->szDescription), "pulseaudio");
    EXPECT_EQ(Text(reader.soundDevices()[0]->szDriverName), "pulseaudio");
    EXPECT_EQ(reader.soundDevices()[0]->bDefaultSoundPlayback, 1);

    // With the output named, the output's name describes the device.
    d.media.audioDevice = "Built-in Audio Analog Stereo";
    // A second tree is built from the changed description and read by a second reader, so nothing
    // from the first reading can slip into the checks.
    CDxDiagReader named(Serve(BuildMachineDxDiagTree(d)));
    ASSERT_EQ(named.Init(1), kDxDiagOk);
    ASSERT_EQ(named.Collect(), kDxDiagOk);
    EXPECT_EQ(Text(named.soundDevices().at(0)->szDescription), "Built-in Audio Analog Stereo");
    EXPECT_EQ(Text(named.soundDevices().at(0)->szDriverName), "pulseaudio");
}

TEST(DxDiagMachineProvider, AMachineThatTellsNothingGivesEmptyTexts) {
    MachineDescription d;
    // Only the kernel is named. The long system text then falls back to name and release joined by
    // a space, without the brackets that follow a distribution's name.
    d.machine.kernelName = "Linux";
    d.machine.kernelRelease = "6.1";
    CDxDiagReader reader(Serve(BuildMachineDxDiagTree(d)));
    ASSERT_EQ(reader.Init(1), kDxDiagOk);
    ASSERT_EQ(reader.Collect(), kDxDiagOk);
    const DxDiagSystemRecord& s = *reader.systemRecord();
    EXPECT_EQ(Text(s.szOSExLongEnglish), "Linux 6.1");
    EXPECT_EQ(Text(s.szProcessorEnglish), "");
    EXPECT_EQ(Text(s.szPhysicalMemoryEnglish), "");
    EXPECT_EQ(Text(s.szPageFileEnglish), "");
    EXPECT_EQ(Text(s.szBIOSEnglish), "");
    EXPECT_EQ(Text(s.szDirectXVersionLongEnglish), "");
    // A display record is present even on a machine that tells nothing. Its memory reads "0 MB",
    // while the system's physical memory text is left empty.
    const DxDiagDisplayRecord& v = *reader.displayDevices().at(0);
    EXPECT_EQ(Text(v.szDisplayMemoryLocalized), "0 MB");
    EXPECT_EQ(Text(v.szDisplayModeLocalized), "");
}

} // namespace
