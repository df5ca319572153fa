// Writes the fuzzers' seed corpus with the program's own writers, so every seed is an input the
// readers accept and the fuzzers start from deep inside the formats.
//
//   make_seeds OUTDIR [PROGRAM_IMAGE]
//
// OUTDIR/image/ gets program images, OUTDIR/layout/ form data and single unit records, OUTDIR/text/
// the windows' texts and decimal numbers, OUTDIR/serial/ line settings and time-outs, OUTDIR/hex/
// frame texts, OUTDIR/frames/ frame streams. With PROGRAM_IMAGE (the image the main build writes)
// its bytes, form data, records and texts are added too.
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "image/gbk_text.h"
#include "image/native_code.h"
#include "image/program_image.h"
#include "image/program_image_writer.h"
#include "image/window_layout_reader.h"
#include "image/window_layout_writer.h"
#include "platform/comm_structures.h"
#include "tests/support/test_image.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace image;

// Unwraps a writer's result, turning its error into an exception so main reports it and exits with
// status 1 instead of leaving a partial corpus.
Bytes written(std::expected<Bytes, std::string> bytes) {
    if (!bytes) throw std::runtime_error(bytes.error());
    return std::move(*bytes);
}

FontBlock font(std::string_view face, std::int32_t height) {
    FontBlock f;
    f.height = height;
    f.weight = 700;
    f.charSet = 134;
    f.faceName = FontBlock::faceFrom(face);
    return f;
}

// Every unit gets the same position, size and visible, tab-stop flags; only id, type, name and the
// property block differ from call to call.
UnitRecord unit(std::uint32_t id, std::uint32_t type, std::string name, PropertyBlock properties) {
    UnitRecord u;
    u.unitId = id;
    u.typeId = type;
    u.name = std::move(name);
    u.left = 8;
    u.top = 8;
    u.width = 120;
    u.height = 32;
    u.flags = unitFlag::visible | unitFlag::tabStop;
    u.properties = std::move(properties);
    return u;
}

// Two windows holding one unit of every kind the program decodes, and a spinner it keeps raw.
std::vector<Window> handMadeWindows() {
    WindowProperties frame;
    frame.caption = "timing console";
    Window main{.windowId = 0x52010001, .secondValue = 0x1000000};
    main.units.push_back(unit(0x16010001, typeId::window, "mainWindow", frame));

    ButtonProperties start;
    start.font = font("Tahoma", -16);
    start.caption = "start";
    UnitRecord button = unit(0x16010002, typeId::button, "startButton", start);
    // Handlers 0x40 and 0x50 are the plain routines smallImage places in its code section, so the
    // loader fuzzer finds a routine of the right kind behind each binding.
    button.bindings = {{0, 0x40}, {1, 0x50}};
    button.tag = "clock";
    main.units.push_back(button);

    LabelProperties clock;
    clock.font = font("Digits", -48);
    clock.text = "12:00";
    main.units.push_back(unit(0x16010003, typeId::label, "clockLabel", clock));
    main.units.push_back(unit(0x16010004, typeId::timer, "tick", TimerProperties{100}));

    // The spinner keeps raw property bytes, and its one binding at 0x60 names the only stepped
    // routine, the kind the loader fuzzer demands for spinner bindings.
    UnitRecord spinner = unit(0x16010005, typeId::spinner, "periodSpinner", RawProperties{{1, 0, 0, 0, 4, 0, 0, 0}});
    spinner.bindings = {{0, 0x60}};
    main.units.push_back(spinner);

    EditBoxProperties entry;
    entry.text = "home";
    main.units.push_back(unit(0x16010006, typeId::editBox, "teamEdit", entry));
    main.units.push_back(
        unit(0x16010007, typeId::transparentLabel, "shotLabel", TransparentLabelProperties{.caption = "24"}));

    Window dialog{.windowId = 0x52010002, .secondValue = 0x1000001, .headerWords = {1, 2, 3, 4}};
    dialog.units.push_back(unit(0x16020001, typeId::window, "dialog", std::monostate{}));
    dialog.units.push_back(unit(0x16020002, typeId::button, "okButton", ButtonProperties{.caption = "OK"}));
    return {main, dialog};
}

// Every section kind, fixups of all four kinds, a var section without data and a @reloc1 declared
// four bytes short, as the console's image has it.
ProgramImage smallImage(const std::vector<Window>& windows) {
    const std::vector<nativeCode::PlacedRoutine> routines{{0x40, nativeCode::RoutineKind::plain},
                                                          {0x50, nativeCode::RoutineKind::plain},
                                                          {0x60, nativeCode::RoutineKind::stepped}};
    auto code = nativeCode::buildCodeSection(routines, 0x200);
    if (!code) throw std::runtime_error(code.error());

    ProgramImage program;
    program.libraries = {{"corelib", std::string(32, 'a'), "5", "7", "core"}};
    // The explicit length of 30 keeps the embedded zero bytes, where a C-string constructor would
    // stop at the first; the names start at offsets 0, 11 and 20, so each DLL command pairs the
    // library name at 0 with a command name at 11 or 20.
    const std::string names("serial.dll\0openPort\0closePort\0", 30);
    // Each fixup word packs its place shifted left by three with a kind in the low three bits, the
    // form the loader fuzzer takes apart: here places 0x30 and 0x34 with kinds 1 and 2.
    Section constants{.name = "const",
                      .loadedSize = 0x40,
                      .data = Bytes(names.begin(), names.end()),
                      .fixups = {0x30 << 3 | 1, 0x34 << 3 | 2}};
    program.dllCommands = {{0, 11}, {0, 20}};
    const Bytes forms = written(writeWindowLayouts(windows));
    Section form{.name = "form", .loadedSize = static_cast<std::uint32_t>(forms.size()), .data = forms};
    Section codeSection{.name = "code", .flags = 5, .loadedSize = 0x200, .data = code->data, .fixups = code->fixups};
    // Two more fixups are added to whatever buildCodeSection produced: place 0x10 with kind 3 and
    // place 0x20 with kind 1.
    codeSection.fixups.push_back(0x10 << 3 | 3);
    codeSection.fixups.push_back(0x20 << 3 | 1);
    Section var{.name = "var", .flags = 0x13, .loadedSize = 0x20, .hasStoredData = false};
    const RelocGroups groups{{{{0x04, 0x14}, {0x24}, {}, {0x34, 0x38}}}};
    program.sections = {constants, form, codeSection, var, makeRelocSection(groups)};
    // Layout is assigned before the entry offset is taken from the code section's dataOffset; any
    // layout error aborts the tool.
    if (auto laid = assignLayout(program); !laid) throw std::runtime_error(laid.error());
    program.entryImageOffset = program.findSection("code")->dataOffset + 0x40;
    return program;
}

// A failed open also leaves the stream failed, so the single check after the write covers both;
// truncation makes a rerun overwrite older seeds.
void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A seed the readers refuse would only teach the fuzzer error paths; that is a fault of this tool.
void writeImageSeed(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    if (auto read = readProgramImage(bytes); !read)
        throw std::runtime_error(name + " is not a readable image: " + read.error());
    writeFile(dir / name, bytes);
}

void writeLayoutSeeds(const fs::path& dir, const std::string& name, const Bytes& forms) {
    // The form data is read back before anything is written, so a refused form stops the run
    // without leaving a form file behind.
    auto windows = readWindowLayouts(forms);
    if (!windows) throw std::runtime_error(name + " is not readable form data: " + windows.error());
    writeFile(dir / (name + ".form"), forms);
    for (const Window& window : *windows)
        for (const UnitRecord& record : window.units) {
            char id[16];
            // Each unit's record file is named by its id as eight hex digits, e.g.
            // hand-made-record-16010003; the 16-byte buffer holds those digits and the terminating
            // zero.
            std::snprintf(id, sizeof id, "%08x", record.unitId);
            writeFile(dir / (name + "-record-" + id), written(writeUnitRecord(record)));
        }
}

// Every text the windows store, as GBK and as UTF-8, and numbers as the settings window types them.
void writeTextSeeds(const fs::path& dir, const std::string& name, const std::vector<Window>& windows) {
    int n = 0;
    // n is shared across every record of every window, so file names run on without gaps; empty
    // texts are skipped and use no number.
    auto write = [&](const std::string& text) {
        if (!text.empty()) writeFile(dir / (name + "-" + std::to_string(n++)), Bytes(text.begin(), text.end()));
    };
    for (const Window& window : windows)
        for (const UnitRecord& record : window.units) {
            for (const std::string* gbk : {&record.name, &record.tag}) {
                write(*gbk);
                if (auto utf8 = gbkToUtf8(*gbk)) write(*utf8);
            }
        }
}

// Copies the object's raw bytes, padding included, which is the same layout the serial fuzzer's
// Input::take fills from its input.
template <typename Record> Bytes bytesOf(const Record& record) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}

// The settings the console asks for (19200 8N1) and the time-outs it sets, with a byte count.
void writeSerialSeeds(const fs::path& dir) {
    platform::Dcb dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = 19200;
    dcb.flags = platform::dcbFlag::binary;
    dcb.ByteSize = 8;
    dcb.Parity = platform::NOPARITY;
    dcb.StopBits = platform::ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    // With the fields in COMMTIMEOUTS order, atOnce is the MAXDWORD, 0, 0 read pattern the serial
    // fuzzer treats as return at once, plus a 5000 ms write constant and no write multiplier.
    const platform::CommTimeouts atOnce{platform::MAXDWORD, 0, 0, 0, 5000};
    // firstBytes is the two-MAXDWORD pattern that asks for the first bytes, with a 100 ms read
    // constant; its write wait for count 9 traces to 10 x 9 + 100 = 190 ms.
    const platform::CommTimeouts firstBytes{platform::MAXDWORD, platform::MAXDWORD, 100, 10, 100};
    const std::uint32_t count = 9;
    for (const auto& [name, timeouts] : {std::pair{"at-once", atOnce}, std::pair{"first-bytes", firstBytes}}) {
        // Seed layout is Dcb, then CommTimeouts, then the count, the order the serial fuzzer takes
        // them; the termios and speed byte after them come out as zeros there, so speed index 0
        // picks 50.
        Bytes seed = bytesOf(dcb);
        const Bytes rest = bytesOf(timeouts), countBytes = bytesOf(count);
        seed.insert(seed.end(), rest.begin(), rest.end());
        seed.insert(seed.end(), countBytes.begin(), countBytes.end());
        writeFile(dir / name, seed);
    }
}

// Traced through the frame fuzzer, frames-and-noise gives three frames (fields 30 12 95 24, then
// zeros, then 59 255 99 0) with 4 noise bytes (0xCD turned into 0xCC) and then 2 noise bytes
// between them, so 6 bytes must count as skipped; the first control byte 0x80 sets a chunk of 128
// % 23 + 1 = 14.
void writeLinkSeeds(const fs::path& hexDir, const fs::path& framesDir) {
    int n = 0;
    // Through the hex fuzzer: 16 non-blank digits give 8 bytes, the spaced frame gives 9, ABC
    // gives one byte and drops its odd digit, and 0a1B gives 2 bytes but gets no reference bytes
    // because of its lowercase digit.
    for (const std::string text : {"0000 1E0C5F00ABCD", "00 00 FF 3B 63 18 00 AB CD", "ABC", "0a1B"})
        writeFile(hexDir / ("frame-text-" + std::to_string(n++)), Bytes(text.begin(), text.end()));
    // Control bytes: high bit places a frame from the next four bytes, else that many noise bytes.
    writeFile(framesDir / "frames-and-noise",
              {0x80, 30, 12, 95, 24, 0x03, 0, 0, 0xAB, 0xCD, 0x80, 0, 0, 0, 0, 0x01, 0, 0, 0x80, 59, 255, 99, 0});
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: make_seeds OUTDIR [PROGRAM_IMAGE]\n", stderr);
        return 2;
    }
    try {
        const fs::path out = argv[1];
        fs::create_directories(out / "image");
        fs::create_directories(out / "layout");
        for (const char* dir : {"text", "serial", "hex", "frames"}) fs::create_directories(out / dir);
        writeSerialSeeds(out / "serial");
        writeLinkSeeds(out / "hex", out / "frames");
        int numbers = 0;
        // These texts sit at and just past the 32-bit and 64-bit signed limits, plus a clock text
        // and a signed zero.
        for (const std::string number : {"0", "  -2147483648", "+2147483648", "9223372036854775808", "12:05", "-0"})
            writeFile(out / "text" / ("number-" + std::to_string(numbers++)), Bytes(number.begin(), number.end()));

        const std::vector<Window> windows = handMadeWindows();
        auto small = writeProgramImage(smallImage(windows));
        if (!small) throw std::runtime_error(small.error());
        writeImageSeed(out / "image", "small.img", *small);
        writeImageSeed(out / "image", "test-support.img",
                       testing_support::writeTestImage({.routines = {{0x20, nativeCode::RoutineKind::plain}},
                                                        .entryOffset = 0x20,
                                                        .dllCommands = {{"port.dll", "send"}},
                                                        .windows = {windows.back()}}));
        writeLayoutSeeds(out / "layout", "hand-made", written(writeWindowLayouts(windows)));
        writeTextSeeds(out / "text", "hand-made", windows);

        if (argc == 3) {
            const Bytes real = readFile(argv[2]);
            writeImageSeed(out / "image", "program.img", real);
            // Read a second time: writeImageSeed has already thrown for an unreadable image, so
            // program holds a value here.
            const auto program = readProgramImage(real);
            const Section* form = program->findSection("form");
            if (form == nullptr) throw std::runtime_error(std::string(argv[2]) + " has no form section");
            writeLayoutSeeds(out / "layout", "program", form->data);
            // Likewise writeLayoutSeeds threw if this form data were unreadable, so the
            // dereference always finds windows.
            writeTextSeeds(out / "text", "program", *readWindowLayouts(form->data));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
