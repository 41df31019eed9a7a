// The video BIOS (int 10h) in 80x25 colour text with two display pages: the services the program
// calls, as a VGA BIOS answers them, and nothing else.
//
// The call log keeps the calls that change the screen as a whole, one line each: "int10 00 mode 03",
// "int10 01 shape 2000", "int10 05 page 1", "int10 10 intensity" (or "blinking"), "int10 0E 41" (a
// teletype character other than the bell) and "bell". Cursor moves and reads, cell reads and writes
// and strings (13h) are only counted (CallsOf): a full redraw makes thousands of them. Any other call (function,
// mode, subfunction, a page other than 0 or 1, a cell read outside the page) is logged as
// "int 10 eax=..." and is a fault.
#pragma once

#include <stdint.h>

#include "platform/registers.h"
#include "sim/screen_dump.h"
#include "sim/sim_bus.h"

enum : uint8_t { VideoPages = 2 };
// Start scan line 6, end 7: what mode 03h sets. Bit 5 of the start line switches the cursor off.
enum : uint16_t { DefaultCursorShape = 0x0607, CursorOffBit = 0x2000 };

class VideoModel {
public:
    explicit VideoModel(SimBus& bus);

    // `text` is what ES:BP points at, `textSize` bytes of it (AH=13h's string).
    void HandleInt10(Registers& regs, const uint8_t* text = nullptr, uint16_t textSize = 0);

    uint8_t ShownPage() const { return shownPage_; }
    // ScreenBytes in video memory's order (character, attribute) for the screen dumps.
    const uint8_t* PageCells(uint8_t page) const { return cells_[page % VideoPages]; }
    uint8_t CharacterAt(uint8_t page, uint8_t row, uint8_t column) const;
    uint8_t AttributeAt(uint8_t page, uint8_t row, uint8_t column) const;
    uint8_t CursorRow(uint8_t page) const { return row_[page % VideoPages]; }
    uint8_t CursorColumn(uint8_t page) const { return column_[page % VideoPages]; }
    uint16_t CursorShape() const { return shape_; }
    bool CursorVisible() const { return (shape_ & CursorOffBit) == 0; }
    // The shown page's cursor, as a dump shows it.
    ScreenCursor ShownCursor() const;
    // False: the attribute's top bit makes the cell blink (what mode 03h selects).
    bool BackgroundIntensity() const { return intensity_ != 0; }
    uint16_t Bells() const { return bells_; }
    // Calls of function `ah` served so far (logged or not).
    uint32_t CallsOf(uint8_t ah) const;
    uint32_t Calls() const;

    // Services by AH; public so the dispatch table can name them.
    void SetMode(Registers& regs);            // 00h, AL = 03h only
    void SetCursorShape(Registers& regs);     // 01h: CH start (bit 5: off), CL end
    void SetCursorPosition(Registers& regs);  // 02h: BH page, DH row, DL column, kept as given
    void ReadCursor(Registers& regs);         // 03h: BH page -> DH, DL, CX the shape
    void SelectPage(Registers& regs);         // 05h: AL page
    void ReadCell(Registers& regs);           // 08h: BH page -> AL character, AH attribute
    void WriteCells(Registers& regs);         // 09h: AL, BL attribute, CX times, BH page; cursor stays
    void Teletype(Registers& regs);           // 0Eh: AL on the shown page; 07h is the bell
    void Palette(Registers& regs);            // 10h, AL = 03h: BL 00h intensity, 01h blinking
    void WriteString(Registers& regs);        // 13h, AL = 01h: CX characters at DH, DL on page BH in BL

private:
    enum : uint8_t { LastFunction = 0x13 };

    void Clear();
    // Whether the call names page 0 or 1; otherwise it is refused.
    bool PageValid(const Registers& regs, uint8_t page);
    void Refuse(const Registers& regs, const char* reason);
    void Record(const Registers& regs);
    uint16_t CursorCell(uint8_t page) const { return uint16_t(row_[page] * ScreenColumns + column_[page]); }
    void ScrollUp(uint8_t page, uint8_t attribute);
    // One character as the teletype puts it on `page`; a written cell takes `attribute` when `withAttribute`.
    void TeletypeOn(uint8_t page, uint8_t character, bool withAttribute, uint8_t attribute);

    SimBus& bus_;
    uint8_t cells_[VideoPages][ScreenBytes] = {};
    uint8_t row_[VideoPages] = {};
    uint8_t column_[VideoPages] = {};
    uint16_t shape_ = DefaultCursorShape;
    uint8_t shownPage_ = 0;
    uint8_t intensity_ = 0;
    uint16_t bells_ = 0;
    uint32_t calls_[LastFunction + 1] = {};  // by AH
    const uint8_t* text_ = nullptr;          // the call's ES:BP, while it is served
    uint16_t textSize_ = 0;
};
