// Arbitrary bytes as the settings file: parsing, queries with every kind of buffer, a change and
// writing back must never crash or overrun, and the value set must read back after a new parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/unix/regfile_format.h"

namespace {

constexpr char kKey[] = "HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver";
const char* const kNames[] = {"MessageSpeed", "FontName", "Messages", "", "density"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    regfile::Document document = regfile::Parse(data, size);
    for (const char* name : kNames) {
        if (const regfile::Value* value = regfile::Find(document, kKey, name)) {
            std::uint8_t buffer[4096];
            for (std::uint32_t offered : {0u, 1u, 4u, 64u, 4096u}) {
                std::uint32_t got = offered;
                regfile::AnswerNarrowQuery(*value, nullptr, buffer, &got);
            }
            std::uint32_t needed = 0;
            regfile::AnswerNarrowQuery(*value, nullptr, nullptr, &needed);
        }
    }

    const std::uint8_t messages[] = {'A', 0, 'B', 0, 0};
    regfile::Value value;
    value.name = "Messages";
    value.type = 7;
    value.data = regfile::StoredFromNarrow(7, messages, sizeof messages);
    const std::vector<std::uint8_t> stored = value.data;
    regfile::Set(document, kKey, std::move(value));
    const std::vector<std::uint8_t> written = regfile::Serialize(document);

    const regfile::Document again = regfile::Parse(written.data(), written.size());
    const regfile::Value* back = regfile::Find(again, kKey, "Messages");
    if (back == nullptr || back->type != 7 || back->data != stored) {
        std::abort();
    }
    return 0;
}
