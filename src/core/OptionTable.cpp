#include "core/OptionTable.h"

#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"

#include <vector>

namespace {

// The built-in options: value, default, committed value, dependency, level,
// default level, committed level. -1 marks a separator row of the options
// window. The rows' dependencies belong to the options window and are not
// filled in yet.
constexpr std::array<OptionRecord, kOptionCount> kBuiltInOptions = {{
    {1, 1, 1, 0, 0, 0, 0},    // 0
    {1, 1, 1, 0, 0, 0, 0},    // 1
    {1, 1, 1, 0, 0, 0, 0},    // 2
    {1, 1, 1, 0, 0, 0, 0},    // 3
    {1, 1, 1, 0, 0, 0, 0},    // 4
    {1, 1, 1, 0, 0, 0, 0},    // 5
    {-1, -1, -1, 0, 0, 0, 0}, // 6
    {0, 0, 0, 0, 0, 0, 0},    // 7
    {1, 1, 1, 0, 0, 0, 0},    // 8
    {0, 0, 0, 0, 0, 0, 0},    // 9
    {1, 1, 1, 0, 0, 0, 0},    // 10
    {-1, -1, -1, 0, 0, 0, 0}, // 11
    {1, 1, 1, 0, 0, 0, 0},    // 12
    {1, 1, 1, 0, 0, 0, 0},    // 13
    {-1, -1, -1, 0, 0, 0, 0}, // 14
    {0, 0, 0, 0, 0, 0, 0},    // 15
    {0, 0, 0, 0, 0, 0, 0},    // 16
    {1, 1, 1, 0, 0, 0, 0},    // 17
    {1, 1, 1, 0, 0, 0, 0},    // 18
    {0, 0, 0, 0, 0, 0, 0},    // 19
    {-1, -1, -1, 0, 0, 0, 0}, // 20
    {0, 0, 0, 0, 0, 0, 0},    // 21
    {1, 1, 1, 0, 0, 0, 0},    // 22
    {0, 0, 0, 0, 0, 0, 0},    // 23
    {-1, -1, -1, 0, 0, 0, 0}, // 24
    {0, 0, 0, 0, 0, 0, 0},    // 25
    {1, 1, 1, 0, 0, 0, 0},    // 26
    {-1, -1, -1, 0, 0, 0, 0}, // 27
    {0, 0, 0, 0, 0, 0, 0},    // 28
    {0, 0, 0, 0, 0, 0, 0},    // 29
    {-1, -1, -1, 0, 0, 0, 0}, // 30
    {0, 0, 0, 0, 0, 0, 0},    // 31
    {1, 1, 1, 0, 0, 0, 0},    // 32
    {0, 0, 0, 0, 0, 0, 0},    // 33
    {0, 0, 0, 0, 0, 0, 0},    // 34
    {1, 1, 1, 0, 0, 0, 0},    // 35
    {1, 1, 1, 0, 0, 0, 0},    // 36
    {-1, -1, -1, 0, 0, 0, 0}, // 37
    {0, 0, 0, 0, 0, 0, 0},    // 38
    {0, 0, 0, 0, 0, 0, 0},    // 39
    {1, 1, 1, 0, 0, 0, 0},    // 40
    {1, 1, 1, 0, 0, 0, 0},    // 41
    {0, 0, 0, 0, 0, 0, 0},    // 42
    {0, 0, 0, 0, 0, 0, 0},    // 43
    {0, 0, 0, 0, 3, 3, 3},    // 44
    {1, 1, 1, 0, 0, 0, 0},    // 45
    {0, 0, 0, 0, 0, 0, 0},    // 46
    {0, 0, 0, 0, 3, 3, 3},    // 47
    {0, 0, 0, 0, 0, 0, 0},    // 48
    {1, 1, 1, 0, 0, 0, 0},    // 49
    {1, 1, 1, 0, 0, 0, 0},    // 50
    {0, 0, 0, 0, 0, 0, 0},    // 51
    {0, 0, 0, 0, 0, 0, 0},    // 52
    {1, 1, 1, 0, 0, 0, 0},    // 53
    {-1, -1, -1, 0, 0, 0, 0}, // 54
    {1, 1, 1, 0, 0, 0, 0},    // 55
    {1, 1, 1, 0, 0, 0, 0},    // 56
    {1, 1, 1, 0, 0, 0, 0},    // 57
    {-1, -1, -1, 0, 0, 0, 0}, // 58
    {1, 1, 1, 0, 0, 0, 0},    // 59
    {0, 0, 0, 0, 0, 0, 0},    // 60
    {0, 0, 0, 0, 0, 0, 0},    // 61
    {-1, -1, -1, 0, 0, 0, 0}, // 62
    {1, 1, 1, 0, 0, 0, 0},    // 63
    {1, 1, 1, 0, 0, 0, 0},    // 64
    {0, 0, 0, 0, 0, 0, 0},    // 65
    {0, 0, 0, 0, 0, 0, 0},    // 66
    {0, 0, 0, 0, 0, 0, 0},    // 67
    {1, 1, 1, 0, 0, 0, 0},    // 68
    {-1, -1, -1, 0, 0, 0, 0}, // 69
    {1, 1, 1, 0, 4, 4, 4},    // 70
    {0, 0, 0, 0, 0, 0, 0},    // 71
    {1, 1, 1, 0, 0, 0, 0},    // 72
    {0, 0, 0, 0, 0, 0, 0},    // 73
    {-1, -1, -1, 0, 0, 0, 0}, // 74
    {1, 1, 1, 0, 0, 0, 0},    // 75
    {-1, -1, -1, 0, 0, 0, 0}, // 76
    {0, 0, 0, 0, 0, 0, 0},    // 77
    {0, 0, 0, 0, 0, 0, 0},    // 78
    {0, 0, 0, 0, 0, 0, 0},    // 79
    {0, 0, 0, 0, 0, 0, 0},    // 80
    {0, 0, 0, 0, 0, 0, 0},    // 81
    {-1, -1, -1, 0, 0, 0, 0}, // 82
    {0, 0, 0, 0, 0, 0, 0},    // 83
    {0, 0, 0, 0, 0, 0, 0},    // 84
    {-1, -1, -1, 0, 0, 0, 0}, // 85
    {1, 1, 1, 0, 0, 0, 0},    // 86
    {0, 0, 0, 0, 0, 0, 0},    // 87
    {0, 0, 0, 0, 0, 0, 0},    // 88
    {1, 1, 1, 0, 0, 0, 0},    // 89
    {0, 0, 0, 0, 0, 0, 0},    // 90
    {0, 0, 0, 0, 0, 0, 0},    // 91
    {0, 0, 0, 0, 0, 0, 0},    // 92
    {1, 1, 1, 0, 0, 0, 0},    // 93
    {1, 1, 1, 0, 0, 0, 0},    // 94
    {1, 1, 1, 0, 0, 0, 0},    // 95
    {0, 0, 0, 0, 0, 0, 0},    // 96
    {-1, -1, -1, 0, 0, 0, 0}, // 97
    {0, 0, 0, 0, 0, 0, 0},    // 98
    {0, 0, 0, 0, 0, 0, 0},    // 99
}};

constexpr uint32_t kOptionFileVersion = 42;
constexpr size_t kOptionFileSize = 4 + kOptionCount * sizeof(OptionRecord);

} // namespace

std::array<OptionRecord, kOptionCount> OptionTable = kBuiltInOptions;

namespace {

bool InTable(OptionId option) { return int(option) >= 0 && int(option) < kOptionCount; }

} // namespace

OptionRecord& Option(OptionId option) { return OptionTable.at(size_t(option)); }

int32_t OptionValue(OptionId option) { return InTable(option) ? Option(option).value : 0; }

int32_t OptionLevel(OptionId option) { return InTable(option) ? Option(option).level : 0; }

void ResetOptionTable() { OptionTable = kBuiltInOptions; }

int LoadOptionFile(const std::string& path) {
    // A regular file of exactly the option file's size; anything else (a
    // folder, a pipe, a longer or shorter file) is not an option file.
    std::vector<uint8_t> bytes;
    if (os::ReadRegularFile(path, kOptionFileSize, bytes) != os::FileReadResult::Ok) return 0;
    if (bytes.size() != kOptionFileSize) return 0;
    os::ByteReader reader(bytes);
    if (reader.u32() != kOptionFileVersion) return 0;
    // Only the values in force and the committed ones come from the file; the
    // defaults and the dependencies are the program's.
    std::array<OptionRecord, kOptionCount> loaded = OptionTable;
    for (OptionRecord& record : loaded) {
        int32_t f[7];
        for (int32_t& v : f) v = reader.i32();
        if (!reader.ok()) return 0;
        record.value = f[0];
        record.committedValue = f[2];
        record.level = f[4];
        record.committedLevel = f[6];
    }
    OptionTable = loaded;
    return 1;
}
