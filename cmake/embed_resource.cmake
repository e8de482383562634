# Writes OUTPUT, a C++ source defining resources::SYMBOL and SYMBOL_Size... from INPUT, skipping
# SKIP leading bytes (a bitmap file's header, which a bitmap resource does not keep).
# cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -DSKIP=... -P embed_resource.cmake
file(READ "${INPUT}" hex HEX OFFSET ${SKIP})
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
       "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.
#include <cstddef>
#include <cstdint>

namespace resources {
extern const std::uint8_t ${SYMBOL}[] = {
${bytes}
};
extern const std::size_t ${SYMBOL}Size = ${size};
}  // namespace resources
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
