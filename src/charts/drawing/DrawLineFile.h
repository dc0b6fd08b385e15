#pragma once

// The drawn-object files: one UTF-8 XML file per product, chart kind and pane under the account's folder, its
// top-level "DrawLine" elements one a line (CR LF), ten attributes each, after the declaration line. Writing and
// reading are plain functions so that the three chart kinds, the tests and the fuzz target share them.
//
// The files are outside input (copied, edited, damaged): reading loads what it can, uses defaults for the rest
// and says what was wrong, never more than kMaxDrawLines objects, and refuses files over kMaxDrawLineFileBytes.

#include <memory>
#include <vector>

#include "charts/drawing/DrawLineObject.h"
#include "platform/String.h"

constexpr int kMaxDrawLines = 10000;
constexpr long long kMaxDrawLineFileBytes = 16ll * 1024 * 1024;

// What reading a file found wrong; nErrors 0 for a clean file.
struct DrawLineReadReport {
    int nErrors = 0;
    CString strFirst; // the first problem, for the log line
    void Add(const CString& what) {
        if (nErrors++ == 0)
            strFirst = what;
    }
};

// The file's text: the declaration line, then one element per object in list order.
CString FormatDrawLines(const std::vector<std::unique_ptr<CDrawLineObject>>& objects);
// Appends the objects of a file's text. Each element starts from a fresh object; the display colour is left
// equal to the chosen colour (the layer derives it).
void ParseDrawLines(const CString& text, std::vector<std::unique_ptr<CDrawLineObject>>& objects,
                    DrawLineReadReport& report);
// Reads a file: false when it is missing or unreadable (no objects, nothing reported). A file over the size
// bound or with binary content gives no objects and a report.
bool ReadDrawLineFile(const CString& path, std::vector<std::unique_ptr<CDrawLineObject>>& objects,
                      DrawLineReadReport& report);
// Writes the text to a temporary file beside the path and renames it over the path.
bool WriteDrawLineFile(const CString& path, const CString& text);

// The file of a pane of each chart kind for the logged-in account; the kind's folder is created when missing
// (one level: the account folder must exist). Empty when the account name cannot name a folder or the account
// folder is missing (logged once).
CString FenShiDrawLineFile(int nCodeId, int nPane);
CString KlineDrawLineFile(int nCodeId, int nPeriod, int nPane);
CString TickDrawLineFile(int nCodeId, int nPane);
