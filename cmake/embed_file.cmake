# Script mode: writes IN's bytes as a C array named SYMBOL into OUT.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "extern \"C\" const unsigned char ${SYMBOL}[] = {\n${bytes}0x00};\nextern \"C\" const unsigned int ${SYMBOL}_size = ${size};\n")
