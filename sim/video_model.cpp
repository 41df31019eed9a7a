// The video BIOS: two pages of 80x25 cells, a cursor per page, one cursor shape, the shown page.
#include "sim/video_model.h"

namespace {

struct VideoService {
    uint8_t ah;
    void (VideoModel::*handler)(Registers&);
};

const VideoService VideoServices[] = {
    {0x00, &VideoModel::SetMode},     {0x01, &VideoModel::SetCursorShape}, {0x02, &VideoModel::SetCursorPosition},
    {0x03, &VideoModel::ReadCursor},  {0x05, &VideoModel::SelectPage},     {0x08, &VideoModel::ReadCell},
    {0x09, &VideoModel::WriteCells},  {0x0E, &VideoModel::Teletype},       {0x10, &VideoModel::Palette},
    {0x13, &VideoModel::WriteString},
};

enum : uint8_t {
    TextMode80x25 = 0x03,
    CursorMoved = 0x01,
    ToggleIntensity = 0x03,
    Blank = 0x20,
    PlainAttribute = 0x07,
    Bell = 0x07,
    Backspace = 0x08,
    LineFeed = 0x0A,
    CarriageReturn = 0x0D,
};

}  // namespace

VideoModel::VideoModel(SimBus& bus) : bus_(bus) { Clear(); }

void VideoModel::HandleInt10(Registers& regs, const uint8_t* text, uint16_t textSize)
{
    for (const VideoService& service : VideoServices) {
        if (service.ah == regs.a.h) {
            ++calls_[regs.a.h];
            text_ = text;
            textSize_ = textSize;
            (this->*service.handler)(regs);
            text_ = nullptr;
            textSize_ = 0;
            return;
        }
    }
    Refuse(regs, "the program called an int 10h function the notebook does not model");
}

uint32_t VideoModel::CallsOf(uint8_t ah) const { return ah <= LastFunction ? calls_[ah] : 0; }

uint32_t VideoModel::Calls() const
{
    uint32_t total = 0;
    for (uint32_t count : calls_) total += count;
    return total;
}

uint8_t VideoModel::CharacterAt(uint8_t page, uint8_t row, uint8_t column) const
{
    return row < ScreenRows && column < ScreenColumns ? PageCells(page)[2 * (row * ScreenColumns + column)] : 0;
}

uint8_t VideoModel::AttributeAt(uint8_t page, uint8_t row, uint8_t column) const
{
    return row < ScreenRows && column < ScreenColumns ? PageCells(page)[2 * (row * ScreenColumns + column) + 1] : 0;
}

ScreenCursor VideoModel::ShownCursor() const
{
    return ScreenCursor{row_[shownPage_], column_[shownPage_], uint8_t(CursorVisible() ? 1 : 0)};
}

// What mode 03h leaves: blank pages, cursors home, the default shape, page 0 shown, blinking.
void VideoModel::Clear()
{
    for (uint8_t page = 0; page < VideoPages; ++page) {
        for (uint16_t cell = 0; cell < ScreenCells; ++cell) {
            cells_[page][2 * cell] = Blank;
            cells_[page][2 * cell + 1] = PlainAttribute;
        }
        row_[page] = 0;
        column_[page] = 0;
    }
    shape_ = DefaultCursorShape;
    shownPage_ = 0;
    intensity_ = 0;
}

void VideoModel::Record(const Registers& regs)
{
    bus_.Record(LogEntry{LogVideo, regs.a.x, uint32_t(regs.b.x) << 16 | regs.c.x, 0});
}

void VideoModel::Refuse(const Registers& regs, const char* reason)
{
    bus_.Record(LogEntry{LogInterrupt, 0x10, regs.a.e, 0});
    bus_.Fault(reason);
}

bool VideoModel::PageValid(const Registers& regs, uint8_t page)
{
    if (page < VideoPages) return true;
    Refuse(regs, "the program named a video page other than 0 or 1");
    return false;
}

void VideoModel::SetMode(Registers& regs)
{
    if (regs.a.l != TextMode80x25) return Refuse(regs, "the program set a video mode other than 03h");
    Record(regs);
    Clear();
}

void VideoModel::SetCursorShape(Registers& regs)
{
    Record(regs);
    shape_ = regs.c.x;
}

void VideoModel::SetCursorPosition(Registers& regs)
{
    if (!PageValid(regs, regs.b.h)) return;
    row_[regs.b.h] = regs.d.h;
    column_[regs.b.h] = regs.d.l;
}

void VideoModel::ReadCursor(Registers& regs)
{
    if (!PageValid(regs, regs.b.h)) return;
    regs.d.h = row_[regs.b.h];
    regs.d.l = column_[regs.b.h];
    regs.c.x = shape_;
}

void VideoModel::SelectPage(Registers& regs)
{
    if (!PageValid(regs, regs.a.l)) return;
    Record(regs);
    shownPage_ = regs.a.l;
    bus_.AfterPageShown();
}

// A cursor past column 79 addresses the next row, as video memory is laid out.
void VideoModel::ReadCell(Registers& regs)
{
    if (!PageValid(regs, regs.b.h)) return;
    const uint16_t cell = CursorCell(regs.b.h);
    if (cell >= ScreenCells) return Refuse(regs, "the program read a cell outside the video page");
    regs.a.l = cells_[regs.b.h][2 * cell];
    regs.a.h = cells_[regs.b.h][2 * cell + 1];
}

// A run past column 79 goes on in the next row; it stops at the end of the page.
void VideoModel::WriteCells(Registers& regs)
{
    if (!PageValid(regs, regs.b.h)) return;
    uint8_t* cells = cells_[regs.b.h];
    for (uint32_t cell = CursorCell(regs.b.h), end = cell + regs.c.x; cell < end && cell < ScreenCells; ++cell) {
        cells[2 * cell] = regs.a.l;
        cells[2 * cell + 1] = regs.b.l;
    }
}

// The bottom row comes in blank, in the attribute found at the cursor, as the teletype does.
void VideoModel::ScrollUp(uint8_t page, uint8_t attribute)
{
    uint8_t* cells = cells_[page];
    for (uint16_t i = 0; i < ScreenBytes - 2 * ScreenColumns; ++i) cells[i] = cells[i + 2 * ScreenColumns];
    for (uint16_t cell = ScreenCells - ScreenColumns; cell < ScreenCells; ++cell) {
        cells[2 * cell] = Blank;
        cells[2 * cell + 1] = attribute;
    }
}

// Writes on the shown page, as a VGA BIOS does whatever page BH names.
void VideoModel::Teletype(Registers& regs)
{
    if (!PageValid(regs, regs.b.h)) return;
    if (regs.a.l != Bell) Record(regs);
    TeletypeOn(shownPage_, regs.a.l, false, 0);
}

void VideoModel::TeletypeOn(uint8_t page, uint8_t character, bool withAttribute, uint8_t attribute)
{
    if (character == Bell) {
        ++bells_;
        bus_.Record(LogEntry{LogBell, 0, 0, 0});
        return;
    }
    uint16_t cell = CursorCell(page);
    bool newLine = character == LineFeed;
    if (character == CarriageReturn) {
        column_[page] = 0;
    } else if (character == Backspace) {
        if (column_[page] > 0) --column_[page];
    } else if (!newLine) {
        if (cell < ScreenCells) {
            cells_[page][2 * cell] = character;
            if (withAttribute) cells_[page][2 * cell + 1] = attribute;
        }
        newLine = ++column_[page] >= ScreenColumns;
        if (newLine) column_[page] = 0;
    }
    if (!newLine) return;
    if (row_[page] + 1 < ScreenRows) {
        ++row_[page];
        return;
    }
    cell = CursorCell(page);
    ScrollUp(page, cell < ScreenCells ? cells_[page][2 * cell + 1] : uint8_t(PlainAttribute));
    row_[page] = ScreenRows - 1;
}

void VideoModel::Palette(Registers& regs)
{
    if (regs.a.l != ToggleIntensity || regs.b.l > 1) {
        return Refuse(regs, "the program called an int 10h palette function the notebook does not model");
    }
    Record(regs);
    intensity_ = regs.b.l == 0 ? 1 : 0;
}

// Each character through the teletype on page BH, the cursor first set to DH, DL and left after the
// last, as a VGA BIOS does; the string is the program's, so it must lie within what was handed over.
void VideoModel::WriteString(Registers& regs)
{
    if (regs.a.l != CursorMoved) {
        return Refuse(regs, "the program called an int 10h write-string form the notebook does not model");
    }
    if (!PageValid(regs, regs.b.h)) return;
    if (text_ == nullptr || regs.c.x > textSize_) return Refuse(regs, "the program's string lies outside its data");
    row_[regs.b.h] = regs.d.h;
    column_[regs.b.h] = regs.d.l;
    for (uint16_t i = 0; i < regs.c.x; ++i) TeletypeOn(regs.b.h, text_[i], true, regs.b.l);
}
