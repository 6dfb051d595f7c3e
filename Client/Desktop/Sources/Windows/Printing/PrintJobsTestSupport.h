#pragma once
// The print jobs' tests: PDF documents made by hand.

#include "Tests/Support/PdfDocument.h"

#include <string>
#include <vector>

namespace halvane::test {

// A one-page PDF with a correct cross-reference table; the info dictionary's title is the
// given PDF string (with its brackets), none when empty.
inline std::string pdfWithTitle(const std::string& title)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"};
    if (!title.empty()) objects.push_back("<< /Title " + title + " >>");
    return pdfOfObjects(objects, title.empty() ? "" : " /Info 4 0 R");
}

} // namespace halvane::test
