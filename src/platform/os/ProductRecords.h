#pragma once
// The installed-product records: the machine-wide store in which each product
// of the suite records where it is installed. The game only reads it.
//
// The store is an ini file ($KELVORIA_PRODUCTS, else
// $XDG_CONFIG_HOME/kelvoria/products.ini, else ~/.config/kelvoria/products.ini)
// whose section names are key paths, laid out like the registry keys:
//
//   [SOFTWARE\TORNIKA\Kelvoria\Application]
//   Directory="/opt/kelvoria/"
//   PathName="/opt/kelvoria/kelvoria"
//   Version="1.0.0.1"
//
// Values carry their type as in exported registry files: a quoted (or plain)
// text is a string value, "dword:0000002a" a 32-bit number, "hex:.." binary
// data, "hex(2):.." an expandable string and "hex(7):.." a multi-string.
// Key paths and value names compare case-insensitively.
#include <string>
#include <string_view>

namespace os {

class IniDocument;

enum class RecordValueType { None, String, ExpandString, MultiString, Dword, Binary };

// The path of the store as the rules above choose it (it need not exist).
std::string GetProductRecordsPath();

// True when the key path names a section of the store.
bool ProductKeyExists(std::string_view keyPath);

// Reads one value. For String the text is returned unquoted and unescaped;
// for the other types the data is returned as raw bytes. False when the
// store, the key or the value is missing (type is then None).
[[nodiscard]] bool ReadProductValue(
    std::string_view keyPath, std::string_view valueName, RecordValueType& type, std::string& data);
// The same value of a store already read into `doc`.
[[nodiscard]] bool ReadProductValueIn(const IniDocument& doc, std::string_view keyPath, std::string_view valueName,
    RecordValueType& type, std::string& data);

} // namespace os
