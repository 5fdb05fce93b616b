/*
 * Looks up a fixed English sentence for a result code in a constant table.
 */
#include "platform/media/ErrorText.h"

#include <array>

namespace media {

namespace {

struct ResultText {
    Result result;
    const char* text;
};

// A row too many does not compile, but a row too few does and leaves an entry with null text, so
// the 15 must follow the number of rows.
constexpr std::array<ResultText, 15> kResultTexts = {{
    {kOk, "The operation completed successfully."},
    {kFalse, "The operation completed, but not everything was done."},
    {kErrFail, "The operation failed."},
    {kErrInvalidArg, "A value passed to the media graph is not valid."},
    {kErrOutOfMemory, "There is not enough memory for the media graph."},
    {kErrFileNotFound, "The movie file cannot be found."},
    {kErrInvalidFileFormat, "The file is not a movie that can be read."},
    {kErrAlreadyConnected, "The pin is already connected."},
    {kErrNotConnected, "The pin is not connected."},
    {kErrTypeNotAccepted, "No offered media type suits the input."},
    {kErrCannotRender, "No filter in the graph can take the output."},
    {kErrWrongState, "The filter is stopped, flushing, or not in a graph."},
    {kErrNotFound, "The object cannot be found in the graph."},
    {kErrDuplicateName, "A filter of that name is already in the graph."},
    {kErrNotSeekable, "The stream cannot be positioned."},
}};

} // namespace

// Compares row by row and returns the first match. A code without a row gives null, which the
// caller must handle before printing. The text is a string literal, so it stays valid and is not
// freed.
const char* ErrorText(Result result) {
    for (const ResultText& r : kResultTexts)
        if (r.result == result) return r.text;
    return nullptr;
}

} // namespace media
