#include "optimizer/OptimizeFile.h"

#include "optimizer/CommentRemoval.h"
#include "files/PinnedFile.h"
#include "files/Replacement.h"
#include "optimizer/LineShaping.h"
#include "optimizer/MarkedEncodings.h"
#include "optimizer/OneLine.h"

#include <utility>

namespace sveltra {
namespace {

// The steps that follow the split, in place on the joined text (the order is
// explained in OptimizeFile.h).
void FinishSteps(std::string& text, ActionFlags flags, LineShaping shaping)
{
    if (flags.Comments) RemoveComments(text, EmptyRuleFor(flags));
    if (flags.Return) {
        if (!shaping.join) LineEndsToSpaces(text);
        CloseTagGaps(text);
        if (!text.empty()) text.append("\r\n", 2);
    }
}

// The wide file's lines stay in the list as unit text, so the list counts
// the file's lines; the saved bytes are those lines in the file's encoding.
std::size_t OptimizeMarkedFile(LineList& workList, PinnedFile& file, const MarkedLayout& layout, ActionFlags flags)
{
    std::string text = OptimizeBytes(UnitsToText(layout), flags);
    const std::string bytes = TextToFile(text, layout);
    workList.AdoptJoinedText(std::move(text));
    SaveFile(file, bytes);
    return bytes.size();
}

} // namespace

std::size_t OptimizeFile(LineList& workList, const std::string& path, ActionFlags flags)
{
    workList.Clear();
    const LineShaping shaping = ShapingFor(flags);
    // Pinned here: the save goes to this file, in this folder, or nowhere.
    PinnedFile file = PinnedFile::OpenNamed(path);
    std::string text;
    {
        const std::string bytes = file.Read();
        if (const auto layout = FindMarkedLayout(bytes)) return OptimizeMarkedFile(workList, file, *layout, flags);
        text = SplitShapeJoin(bytes, shaping);
    }  // the file's bytes are gone before the next steps
    FinishSteps(text, flags, shaping);
    SaveFile(file, text);
    const std::size_t saved = text.size();
    workList.AdoptJoinedText(std::move(text));
    return saved;
}

std::string OptimizeText(std::string_view text, ActionFlags flags)
{
    return TranscodeAround(text, [flags](std::string_view bytes) { return OptimizeBytes(bytes, flags); });
}

std::string OptimizeBytes(std::string_view text, ActionFlags flags)
{
    const LineShaping shaping = ShapingFor(flags);
    std::string result = SplitShapeJoin(text, shaping);
    FinishSteps(result, flags, shaping);
    return result;
}

} // namespace sveltra
