#pragma once
// The line list: an ordered list of byte strings, none holding CR or LF,
// with the split, join, load and save rules of the optimizer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

class LineList {
public:
    void Clear();
    std::size_t Count() const;
    const std::string& operator[](std::size_t i) const;
    void Put(std::size_t i, std::string line);
    void Delete(std::size_t i);
    void Add(std::string line);

    // Join rule: every line followed by CR LF; no lines give "".
    std::string Text() const;
    // Split rule: CR LF, lone CR and lone LF each end a line.
    void SetText(std::string_view text);

    // Load rule; raises EFOpenError / EReadError.
    void LoadFromFile(const std::string& path);
    // Save rule, made safe: raises EFCreateError / EWriteError and then leaves
    // the file as it was.
    void SaveToFile(const std::string& path) const;

private:
    // How the lines are held is this class's own affair (see LineList.cpp).
    std::vector<std::string> lines_;
};

} // namespace sveltra
