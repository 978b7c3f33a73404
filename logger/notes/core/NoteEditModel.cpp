/*
 * Keeps the note editor's state and its rules apart from the widgets: which record is edited,
 * where the dialog and its controls go, and how text moves between the editor and the record. The
 * record stores line breaks as "\r\n" while the editor uses "\n", so lengths and capacities are
 * counted in stored units via ToStoredText. Size and bold are written into the record as soon as
 * they change; Accept writes the text and its length, cut so that no surrogate pair or line break
 * is split.
 */
#include "logger/notes/core/NoteEditModel.h"

#include <algorithm>
#include <iterator>

#include "platform/Text.h"

namespace notes {

namespace {

constexpr int kSmallestSize = 10;
constexpr int kLargestSize = 30;
constexpr int kEditTop = 36;
constexpr int kChartNoteHalfWidth = 133;
constexpr int kChartNoteRise = 80;
constexpr int kChartNoteWidth = 266;
constexpr int kChartNoteHeight = 80;
constexpr int kRecordTop = 110;
constexpr int kRecordHeight = 490;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Stored units of an editor text: every "\n" becomes "\r\n".
size_t StoredUnits(char16_t unit) { return unit == u'\n' ? 2 : 1; }

}  // namespace

int NoteEditModel::SetTarget(project::NoteRecord* note, project::GraphNote* chartNote, int x, int y)
{
    note_ = note;
    // A note record takes precedence: when both are given the chart note is ignored.
    chartNote_ = note ? nullptr : chartNote;
    kind_ = note ? NoteKind::Record : chartNote ? NoteKind::ChartNote : NoteKind::None;
    x_ = x;
    y_ = y;
    return kind_ == NoteKind::None ? 0 : 1;
}

NoteRect NoteEditModel::Window() const
{
    if (kind_ != NoteKind::ChartNote)
        return {0, kRecordTop, kScreenWidth, kRecordHeight};
    // A chart note's editor is centred on x and rises above y, kept within the screen: for x = 50
    // the left edge would be -83 and becomes 0; for y = 30 the top becomes 0.
    int left = x_ - kChartNoteHalfWidth;
    if (left < 0)
        left = 0;
    else if (x_ + kChartNoteHalfWidth > kScreenWidth)
        left = kScreenWidth - kChartNoteWidth;
    return {left, std::max(0, y_ - kChartNoteRise), kChartNoteWidth, kChartNoteHeight};
}

NoteRect NoteEditModel::EditRect() const
{
    const NoteRect window = Window();
    // The text fills the window below the button row; the height never goes negative.
    return {0, kEditTop, window.width, std::max(0, window.height - kEditTop)};
}

NoteRect NoteEditModel::CancelRect() const
{
    return kind_ == NoteKind::ChartNote ? NoteRect{120, 0, 70, 35} : NoteRect{220, 0, 70, 35};
}

NoteRect NoteEditModel::OkRect() const
{
    return kind_ == NoteKind::ChartNote ? NoteRect{200, 0, 70, 35} : NoteRect{300, 0, 70, 35};
}

NoteRect NoteEditModel::RoomRect() const
{
    return kind_ == NoteKind::Record ? NoteRect{390, 0, 400, 35} : NoteRect{};
}

size_t NoteEditModel::RoomLeft(std::u16string_view editorText) const
{
    const size_t used = ToStoredText(editorText).size();
    const size_t capacity = TextCapacity();
    // Never below 0, even when the text already takes more than the field holds.
    return used >= capacity ? 0 : capacity - used;
}

char16_t* NoteEditModel::TextField() const
{
    return note_ ? note_->text : chartNote_ ? chartNote_->text : nullptr;
}

size_t NoteEditModel::TextCapacity() const
{
    // One unit of each field is kept back, so the capacity is its size minus one.
    if (note_)
        return std::size(note_->text) - 1;
    return chartNote_ ? std::size(chartNote_->text) - 1 : 0;
}

int32_t* NoteEditModel::SizeField() const
{
    return note_ ? &note_->fontSize : chartNote_ ? &chartNote_->fontSize : nullptr;
}

int32_t* NoteEditModel::BoldField() const
{
    return note_ ? &note_->bold : chartNote_ ? &chartNote_->bold : nullptr;
}

std::u16string NoteEditModel::EditorText() const
{
    if (note_)
        return ToEditorText(project::NoteText(*note_));
    if (chartNote_)
        return ToEditorText(project::GraphNoteText(*chartNote_));
    return {};
}

int NoteEditModel::FontSize() const
{
    const int32_t* size = SizeField();
    // A chart note's size 0 means none chosen yet and shows the default.
    if (!size || (chartNote_ && *size == 0))
        return kDefaultSize;
    const int clamped = std::clamp<int32_t>(*size, kSmallestSize, kLargestSize);
    // Clamped to 10..30, then mapped to an index two points apart: stored 15 gives index 2, stored
    // 40 becomes 30 and index 10.
    return SizeOfIndex((clamped - kSmallestSize) / 2);
}

bool NoteEditModel::Bold() const
{
    const int32_t* bold = BoldField();
    return bold && *bold == 1;
}

void NoteEditModel::SelectSize(int index)
{
    int32_t* size = SizeField();
    // Re-selecting the current size writes nothing.
    if (!size || index < 0 || index >= kSizeCount || index == SizeIndex())
        return;
    *size = SizeOfIndex(index);
}

void NoteEditModel::SetBold(bool bold)
{
    if (int32_t* field = BoldField())
        *field = bold ? 1 : 0;
}

void NoteEditModel::Accept(std::u16string_view editorText)
{
    char16_t* field = TextField();
    if (!field)
        return;
    const std::u16string stored = ToStoredText(editorText);
    // The stored form may be longer than the editor's text, so it is cut again here.
    const size_t length = FitLength(stored, TextCapacity());
    platform::CopyToField(field, TextCapacity() + 1, std::u16string_view(stored).substr(0, length));
    if (note_)
        note_->textLength = int32_t(length);
    else
        chartNote_->textLength = int32_t(length);
    // A chart note without a size gets the default that FontSize showed, so what is stored matches
    // what was seen.
    if (chartNote_ && chartNote_->fontSize == 0)
        chartNote_->fontSize = kDefaultSize;
}

std::u16string NoteEditModel::LimitEditorText(std::u16string_view editorText) const
{
    const size_t capacity = TextCapacity();
    size_t used = 0;
    size_t keep = 0;
    while (keep < editorText.size()) {
        // A high surrogate with a following unit is kept or dropped together with it; at the very
        // end it counts alone.
        const bool pair = IsHighSurrogate(editorText[keep]) && keep + 1 < editorText.size();
        const size_t units = pair ? 2 : StoredUnits(editorText[keep]);
        // With a capacity of 5, "ab", newline, "cd" uses 1, 2, 4, 5 units and keeps "ab", newline,
        // "c"; "d" would need a sixth.
        if (used + units > capacity)
            break;
        used += units;
        keep += pair ? 2 : 1;
    }
    return std::u16string(editorText.substr(0, keep));
}

std::u16string NoteEditModel::ToEditorText(std::u16string_view stored)
{
    std::u16string text;
    text.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        // A lone "\r" and a "\r\n" pair both become one "\n".
        if (stored[i] == u'\r') {
            text += u'\n';
            if (i + 1 < stored.size() && stored[i + 1] == u'\n')
                ++i;
        } else {
            text += stored[i];
        }
    }
    return text;
}

std::u16string NoteEditModel::ToStoredText(std::u16string_view editorText)
{
    std::u16string text;
    // An eighth extra leaves room for line breaks growing to two units.
    text.reserve(editorText.size() + editorText.size() / 8);
    for (size_t i = 0; i < editorText.size(); ++i) {
        const char16_t unit = editorText[i];
        if (unit == u'\r' || unit == u'\n') {
            text += u"\r\n";
            if (unit == u'\r' && i + 1 < editorText.size() && editorText[i + 1] == u'\n')
                ++i;
        } else {
            text += unit;
        }
    }
    return text;
}

size_t NoteEditModel::FitLength(std::u16string_view text, size_t units)
{
    if (text.size() <= units)
        return text.size();
    size_t length = units;
    // A cut must not split a surrogate pair or "\r\n": for "ab\r\n" cut to 3 the last kept unit is
    // "\r" before "\n", so the length becomes 2.
    if (length > 0 && IsHighSurrogate(text[length - 1]))
        --length;
    else if (length > 0 && text[length - 1] == u'\r' && text[length] == u'\n')
        --length;
    return length;
}

}  // namespace notes
