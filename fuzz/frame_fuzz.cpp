// Random bytes on the scale line: the frame layout comes from the first bytes (a setting
// string of any content, the sign settings), the rest is what the line delivers, cut into
// reads of varying size. Cutting and decoding must never crash, read outside a frame or
// return a weight beyond the kept range; the reading session must end every cycle.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ports/Clock.h"
#include "ports/CommDcb.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "scale/Frame.h"
#include "scale/PortSetting.h"
#include "scale/ReadingSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::size_t settingLen = std::min<std::size_t>(data[0] % 32, size - 4);
    const std::string setting = in.substr(4, settingLen);
    const std::string minus(1, static_cast<char>('0' + data[1] % 4));
    const int statusPos = static_cast<std::int8_t>(data[2]) % 16;
    const int signBit = static_cast<std::int8_t>(data[3]) % 12;
    std::string line = in.substr(4 + settingLen);

    // The setting string's line parameters through the mode syntax.
    scale::PortSetting ps = scale::PortSetting::parse(setting);
    if (auto dcb = ports::parseModeDefinition("COM1:" + ps.lineParams)) ports::isApplicable(*dcb);
    ports::parseModeDefinition(setting);

    // Frames cut from the line, decoded with the layout, fields read on their own.
    scale::FrameFormat fmt = scale::FrameFormat::from(ps, minus, statusPos, signBit);
    fmt.headerLen %= 64;  // keep frames short enough that the line holds some
    fmt.weightLen %= 64;
    scale::FrameCutter cut(fmt);
    std::size_t at = 0;
    while (at < line.size()) {
        at += cut.feed(std::string_view(line).substr(at));
        if (!cut.complete()) break;
        std::int64_t w = scale::decodeFrame(cut.frame(), fmt, 42);
        if (w > scale::kMaxWeight || w < -scale::kMaxWeight) __builtin_trap();
        cut.reset();
    }
    scale::RDVAL(line, 0);
    scale::DEC2BIN(static_cast<std::int64_t>(size) - 300);

    // The reading session over a line delivering the same bytes in reads of 1..17 bytes.
    scale::ScaleSettings settings;
    settings.portSettings[0] = setting;
    settings.portSettings[0].resize(std::min<std::size_t>(settings.portSettings[0].size(), 23));
    if (settings.portSettings[0].size() >= 11) settings.portSettings[0].replace(1, 10, "9600,E,7,1");
    settings.minus = minus;
    settings.statusPos = statusPos;
    settings.signBit = signBit;
    settings.operatorAccepts = (data[1] & 4) != 0;
    ports::MemoryPortFactory ports;
    ports::ManualClock clock;
    ports::RecordingSound sound;
    std::size_t pos = 0;
    ports.line("COM1").onRead = [&](ports::MemoryLine& l) {
        std::size_t n = std::min<std::size_t>(1 + pos % 17, line.size() - pos);
        l.send(std::string_view(line).substr(pos, n));
        pos += n;
    };
    scale::ReadingSession s(settings, {ports, clock, sound});
    s.open();
    for (int i = 0; i < 8 && s.timerRunning() && !s.LEXIT(); ++i) s.RCOMM();
    s.accept();
    return 0;
}
