// A picture file written beside its final place and renamed into it only
// when complete: a failed drawing or a full disk leaves nothing behind.
#pragma once

#include <cstdio>
#include <string>

namespace viz {

class PlotFile {
public:
    PlotFile() = default;
    // Removes the partial file unless Commit succeeded.
    ~PlotFile();
    PlotFile(const PlotFile&) = delete;
    PlotFile& operator=(const PlotFile&) = delete;

    // Checks that path can take a picture (not a folder nor a special file)
    // and opens the partial file beside it.
    bool Open(const std::string& path, std::string& error);
    // Appends; a failure is kept and reported by Commit.
    void Write(const void* data, size_t size);
    bool Failed() const { return m_errno != 0; }
    // Flushes, closes and renames the partial file onto path.
    bool Commit(std::string& error);

private:
    std::string m_path, m_partial;
    std::FILE* m_file = nullptr;
    int m_errno = 0;
    bool m_done = false;
};

}  // namespace viz
