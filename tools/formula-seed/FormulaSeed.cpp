// Writes the seed indicator store (DATA/Formular of the program folder) from the definitions' text sources,
// through the store's own writer. Every definition must compile; a fault fails the build.
//
//   tessera_formula_seed <output file> <source.txt>...

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaSource.h"
#include "formula/FormulaStore.h"
#include "formula/FormularCompute.h"
#include "marketdata/KLineData.h"
#include "platform/Encoding.h"

// Gathers the definitions of all sources into one list, compiles them in turn and writes the
// output last, so an unreadable source, a parse error or a formula that does not compile ends the
// run before the output is touched. The exit status is 2 for missing arguments, 1 for a fault and
// 0 once the store is written.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output file> <source.txt>...\n", argv[0]);
        return 2;
    }
    std::vector<std::unique_ptr<CFormularContent>> definitions;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 1;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CString error;
        if (!ParseFormulaSource(text, definitions, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], CStringToUtf8(error).c_str());
            return 1;
        }
    }
    // Borrowed pointers, in the order of definitions, which keeps ownership and so must outlive
    // the write below.
    std::vector<const CFormularContent*> all;
    for (const auto& d : definitions) {
        d->TestCompile();
        if (d->m_bCompileFailed) {
            // Compiled a second time, in lower case and over one zeroed row, only to get the
            // message and position to print.
            CString text = d->m_strFormula;
            text.MakeLower();
            const BarRow row{};
            CFormularCompute engine(&row, text);
            engine.Compile();
            std::fprintf(stderr, "%s does not compile: %s at %d\n", CStringToUtf8(d->m_strName).c_str(),
                         CStringToUtf8(engine.m_strError).c_str(), engine.m_nErrorPos);
            return 1;
        }
        all.push_back(d.get());
    }
    if (!WriteFormulaFile(Utf8ToCString(argv[1]), all, 0)) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
