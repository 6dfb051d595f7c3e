#pragma once
// PDF documents for tests, made by hand: the numbered objects written out with a correct
// cross-reference table, object 1 the catalogue.

#include <cstdio>
#include <string>
#include <vector>

namespace halvane::test {

// `trailer` holds further trailer entries (such as " /Info 4 0 R"), with their leading space.
inline std::string pdfOfObjects(const std::vector<std::string>& objects, const std::string& trailer = "")
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + trailer + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace halvane::test
