# cmake -DIN=<file> -DOUT=<file.cpp> -DNAME=<symbol> -P embed_bytes.cmake
# Writes the bytes of IN as a C++ array NAME (and NAMESize) in
# calvora::tui::demo.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" body "${body}")
file(WRITE ${OUT}.new
     "// Made at build time from ${IN}.\n"
     "#include \"tui/demo/demo_help_file.h\"\n\n"
     "namespace calvora::tui::demo {\n\n"
     "extern const uint8_t ${NAME}[] = {\n${body}};\n"
     "extern const size_t ${NAME}Size = sizeof ${NAME};\n\n"
     "}  // namespace calvora::tui::demo\n")
file(RENAME ${OUT}.new ${OUT})
