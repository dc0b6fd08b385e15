#pragma once

// The text form of indicator definitions from which the build writes the seed store (src/formula/defaults):
// one [NAME] block per definition with key=value lines (description, explain, group, term, main, common,
// param=NAME,MIN,MAX,DEFAULT, lines=V1,V2,..., formula=...); '#' starts a comment line.

#include <memory>
#include <string_view>
#include <vector>

#include "formula/FormularContent.h"
#include "platform/String.h"

// Parses UTF-8 source text. On a fault returns FALSE with the line number and what is wrong in strError;
// the definitions parsed before it stay in out.
BOOL ParseFormulaSource(std::string_view text, std::vector<std::unique_ptr<CFormularContent>>& out, CString& strError);
