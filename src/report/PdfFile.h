#pragma once

#include "AtomicFile.h"
#include "Deflate.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The objects of the file as they are written, with their offsets for the cross-reference.
class PdfFile
{
public:
    // Fixed numbers for the objects written last, so pages can refer to them.
    static constexpr int catalog = 1, pages = 2, resources = 3, info = 4;

    explicit PdfFile(const QString &fileName) : m_file(fileName), m_offsets(5, 0)
    {
        m_file.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    }

    int reserve()
    {
        m_offsets.push_back(0);
        return int(m_offsets.size() - 1);
    }
    void object(int number, std::string_view body)
    {
        m_offsets[number] = m_file.position();
        write(std::to_string(number) + " 0 obj\n");
        write(body);
        write("\nendobj\n");
    }
    int object(std::string_view body)
    {
        const int number = reserve();
        object(number, body);
        return number;
    }
    // A compressed stream; `extra` goes into its dictionary.
    int stream(std::string_view data, const std::string &extra = {})
    {
        const std::string packed = m_deflater.deflate(data);
        const int number = reserve();
        m_offsets[number] = m_file.position();
        write(std::to_string(number) + " 0 obj\n<< /Length " + std::to_string(packed.size()) +
              " /Filter /FlateDecode" + extra + " >>\nstream\n");
        write(packed);
        write("\nendstream\nendobj\n");
        return number;
    }
    void finish()
    {
        const std::uint64_t xref = m_file.position();
        std::string table =
            "xref\n0 " + std::to_string(m_offsets.size()) + "\n0000000000 65535 f \n";
        char entry[24];
        for (size_t i = 1; i < m_offsets.size(); ++i) {
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                          static_cast<unsigned long long>(m_offsets[i]));
            table += entry;
        }
        table += "trailer\n<< /Size " + std::to_string(m_offsets.size()) + " /Root " +
                 std::to_string(catalog) + " 0 R /Info " + std::to_string(info) +
                 " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        write(table);
        m_file.commit();
    }

private:
    void write(std::string_view data) { m_file.write(data); }

    AtomicFile m_file;
    std::vector<std::uint64_t> m_offsets;
    Deflater m_deflater; // the page writer's thread, then this one after it is joined
};

} // namespace report
