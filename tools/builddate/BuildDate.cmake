# Writes the program's build date and time (the forms of the C preprocessor's __DATE__ and __TIME__:
# "Apr  1 2024", "09:05:07") into OUT, a source of its own. It runs at every build and its text changes each
# time, so the compiler cache, which keys on the text, compiles it afresh while serving everything else.
string(TIMESTAMP month "%b")
string(TIMESTAMP day "%d")
string(TIMESTAMP year "%Y")
string(TIMESTAMP clock "%H:%M:%S")
string(REGEX REPLACE "^0" " " day "${day}")
file(WRITE "${OUT}" "// Written at every build by tools/builddate/BuildDate.cmake.\n"
    "extern const char kTesseraBuildDate[] = \"${month} ${day} ${year}\";\n"
    "extern const char kTesseraBuildTime[] = \"${clock}\";\n")
