// Draws the editor's pictures with cairo and writes them as PNG files and as a C++ table
// of id-to-bytes for the toolkit's resources.
//   artwork-gen product|test <png folder> <table.cpp>
// Everything is drawn here from shapes and text: no picture comes from elsewhere.

#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "product/InOutMeterScale.h"
#include "tools/artwork-gen/ArtworkTable.h"

namespace
{

using artwork::ArtworkEntry;

// ---- palette (0..1 RGB) ----
struct Rgb
{
    double r, g, b;
};
constexpr Rgb kPanelTop{0.165, 0.173, 0.188};
constexpr Rgb kPanelBottom{0.098, 0.102, 0.114};
constexpr Rgb kRecess{0.067, 0.071, 0.078};
constexpr Rgb kEdgeLight{0.30, 0.31, 0.33};
constexpr Rgb kLabel{0.80, 0.82, 0.85};
constexpr Rgb kLabelDim{0.52, 0.54, 0.58};
constexpr Rgb kAccent{38 / 255.0, 182 / 255.0, 239 / 255.0}; // the preset name's colour
constexpr Rgb kWarm{0.96, 0.55, 0.16};
constexpr Rgb kRed{0.90, 0.20, 0.16};
constexpr Rgb kLcd{0.035, 0.075, 0.095};

// ---- layout of the editor (frame coordinates) ----
constexpr int kWidth = 300;
constexpr int kHeight = 450;
constexpr int kMeterTop = 33;
constexpr int kMeterXs[4] = {40, 47, 262, 269};
constexpr int kToolbarX = 62, kToolbarY = 33, kToolbarW = 167, kToolbarH = 69;
constexpr int kNameX = 77, kNameY = 65, kNameW = 125, kNameH = 13;
struct KnobPlace
{
    int x, y;
    const char* label;
};
constexpr KnobPlace kKnobs[] = {{43, 201, "PRE-DELAY"}, {117, 201, "DECAY"}, {213, 201, "COLOR"}};
constexpr int kMixX = 213, kMixY = 286;
constexpr int kKillPageX = 212, kKillPageY = 285, kKillPageW = 43, kKillPageH = 44;
constexpr int kSwitchX = 272, kSwitchY = 305;

void SetRgb(cairo_t* cr, Rgb c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void FixedFontOptions(cairo_t* cr)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

enum class Align
{
    kLeft,
    kCenter,
    kRight
};

// Text with its baseline at y.
void Text(cairo_t* cr, const char* text, double x, double y, double size, bool bold, Align align, Rgb colour,
          double alpha = 1.0)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    double left = x;
    if (align == Align::kCenter)
    {
        left = x - extents.x_advance / 2.0;
    }
    else if (align == Align::kRight)
    {
        left = x - extents.x_advance;
    }
    SetRgb(cr, colour, alpha);
    cairo_move_to(cr, std::round(left), y);
    cairo_show_text(cr, text);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A recessed box: dark fill, shadow above, light edge below.
void Recess(cairo_t* cr, double x, double y, double w, double h, double r, Rgb fill = kRecess)
{
    RoundedRect(cr, x - 1, y - 1, w + 2, h + 2, r + 1);
    SetRgb(cr, kEdgeLight, 0.55);
    cairo_fill(cr);
    RoundedRect(cr, x - 1, y - 1, w + 2, h + 1, r + 1);
    cairo_set_source_rgb(cr, 0.02, 0.02, 0.025);
    cairo_fill(cr);
    RoundedRect(cr, x, y, w, h, r);
    SetRgb(cr, fill);
    cairo_fill(cr);
}

// ---- meters ----

// One meter column of 7 x 150 at (x, y): segments of 2 rows with a 1-row gap, the rightmost
// column a dark gutter so that two meters side by side read as two.
void Meter(cairo_t* cr, int x, int y, bool lit)
{
    cairo_set_source_rgb(cr, 0.02, 0.022, 0.025);
    cairo_rectangle(cr, x, y, 7, artwork::kMeterLength);
    cairo_fill(cr);
    for (int row = 0; row + 2 <= artwork::kMeterLength; row += 3)
    {
        // Fraction of the way up: green below, amber towards the top, red at the top.
        const double up = 1.0 - (row + 1.0) / artwork::kMeterLength;
        Rgb c{0.20, 0.86, 0.38};
        if (up > 0.86)
        {
            c = Rgb{0.95, 0.22, 0.16};
        }
        else if (up > 0.68)
        {
            c = Rgb{0.98, 0.74, 0.18};
        }
        const double k = lit ? 1.0 : 0.16;
        cairo_set_source_rgb(cr, c.r * k + (lit ? 0 : 0.03), c.g * k + (lit ? 0 : 0.03),
                             c.b * k + (lit ? 0 : 0.035));
        cairo_rectangle(cr, x + 1, y + row, 5, 2);
        cairo_fill(cr);
    }
}

void MeterScale(cairo_t* cr, double tickX, double labelX, Align align)
{
    const int marks[] = {0, -6, -12, -24, -48, -70};
    for (int db : marks)
    {
        const double y = kMeterTop + artwork::kMeterLength -
                         ZVBLibrary::InOutMeterPosition(float(db)) * artwork::kMeterLength;
        SetRgb(cr, kLabelDim);
        cairo_rectangle(cr, tickX, std::floor(y), 3, 1);
        cairo_fill(cr);
        char text[16];
        std::snprintf(text, sizeof text, "%d", -db);
        Text(cr, text, labelX, std::floor(y) + 3, 7, false, align, kLabelDim);
    }
}

// ---- knobs ----

// One knob frame of 42 x 42 at (0, 0) on a transparent ground; value 0..1 turns the
// pointer clockwise from straight down through a full turn.
void KnobFrame(cairo_t* cr, double value, Rgb arcColour)
{
    const double c = artwork::kKnobSide / 2.0;
    const double angle = M_PI / 2 + value * 2 * M_PI; // cairo angles: clockwise from +x
    // Shadow.
    cairo_arc(cr, c, c + 1.2, 16.5, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    // Ring track and the lit value arc.
    cairo_set_line_width(cr, 3.0);
    cairo_arc(cr, c, c, 19.0, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.06);
    cairo_stroke(cr);
    if (value > 0.002)
    {
        cairo_arc(cr, c, c, 19.0, M_PI / 2, angle);
        SetRgb(cr, arcColour);
        cairo_stroke(cr);
    }
    // Body: brushed dark metal.
    cairo_pattern_t* body = cairo_pattern_create_linear(c - 15, c - 15, c + 15, c + 15);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.36, 0.37, 0.40);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.10, 0.10, 0.11);
    cairo_arc(cr, c, c, 15.0, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    cairo_pattern_t* cap = cairo_pattern_create_radial(c - 4, c - 5, 1, c, c, 13);
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.30, 0.31, 0.33);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.15, 0.155, 0.17);
    cairo_arc(cr, c, c, 12.5, 0, 2 * M_PI);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    // Pointer: a bright line from near the centre to the rim.
    const double dx = std::cos(angle);
    const double dy = std::sin(angle);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.0);
    cairo_move_to(cr, c + dx * 4.5, c + dy * 4.5);
    cairo_line_to(cr, c + dx * 13.5, c + dy * 13.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, c + dx * 4.5, c + dy * 4.5);
    cairo_line_to(cr, c + dx * 13.5, c + dy * 13.5);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.95);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void KnobStrip(cairo_t* cr, Rgb arcColour)
{
    for (int k = 0; k < artwork::kKnobFrames; ++k)
    {
        cairo_save(cr);
        cairo_translate(cr, 0, k * artwork::kKnobSide);
        cairo_rectangle(cr, 0, 0, artwork::kKnobSide, artwork::kKnobSide);
        cairo_clip(cr);
        KnobFrame(cr, k / double(artwork::kKnobFrames - 1), arcColour);
        cairo_restore(cr);
    }
}

// ---- panel ----

enum class Channels
{
    kMixed,
    kStereo,
    kMono,
    kHalted
};

void PanelGround(cairo_t* cr)
{
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(ground, 0, kPanelTop.r, kPanelTop.g, kPanelTop.b);
    cairo_pattern_add_color_stop_rgb(ground, 1, kPanelBottom.r, kPanelBottom.g, kPanelBottom.b);
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    cairo_set_source(cr, ground);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);
    // A fine horizontal grain, deterministic.
    for (int y = 0; y < kHeight; y += 2)
    {
        cairo_set_source_rgba(cr, 1, 1, 1, ((y * 37) % 7) * 0.0025);
        cairo_rectangle(cr, 0, y, kWidth, 1);
        cairo_fill(cr);
    }
    // Bevel.
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, kWidth - 1, kHeight - 1);
    cairo_set_source_rgb(cr, 0.03, 0.03, 0.035);
    cairo_stroke(cr);
    cairo_rectangle(cr, 1.5, 1.5, kWidth - 3, kHeight - 3);
    SetRgb(cr, kEdgeLight, 0.5);
    cairo_stroke(cr);
    // Screws.
    const double screws[4][2] = {{9, 9}, {kWidth - 9, 9}, {9, kHeight - 9}, {kWidth - 9, kHeight - 9}};
    for (const auto& s : screws)
    {
        cairo_arc(cr, s[0], s[1], 3.5, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.07, 0.07, 0.08);
        cairo_fill(cr);
        cairo_arc(cr, s[0], s[1], 2.6, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.34, 0.35, 0.37);
        cairo_fill(cr);
        cairo_move_to(cr, s[0] - 1.8, s[1] - 1.8);
        cairo_line_to(cr, s[0] + 1.8, s[1] + 1.8);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.11);
        cairo_stroke(cr);
    }
}

void Logo(cairo_t* cr, bool halted)
{
    Text(cr, "ZVB", 150, 22, 14, true, Align::kCenter, kLabel);
    // Beside the mix control in the full editor, centred low on the halted one.
    const double x = halted ? 150 : 105;
    const double y = halted ? 370 : 316;
    Text(cr, "R E V E R B", x, y, 17, true, Align::kCenter, kLabel);
    Text(cr, "stereo reverberation", x, y + 16, 9, false, Align::kCenter, kLabelDim);
    SetRgb(cr, kAccent);
    cairo_rectangle(cr, x - 40, y - 20, 80, 1);
    cairo_fill(cr);
}

void Toolbar(cairo_t* cr)
{
    Recess(cr, kToolbarX + 3, kToolbarY + 3, kToolbarW - 6, kToolbarH - 6, 4, Rgb{0.09, 0.095, 0.105});
    // The preset name's display.
    Recess(cr, kNameX, kNameY, kNameW, kNameH, 2, kLcd);
    Text(cr, "PRESET", kToolbarX + 8, kToolbarY + 63, 6.5, true, Align::kLeft, kLabelDim);
}

void Knobs(cairo_t* cr)
{
    for (const KnobPlace& knob : kKnobs)
    {
        const double cx = knob.x + artwork::kKnobSide / 2.0;
        const double cy = knob.y + artwork::kKnobSide / 2.0;
        cairo_arc(cr, cx, cy, 23.5, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        Text(cr, knob.label, cx, knob.y + 58, 9, true, Align::kCenter, kLabel);
        // Min and max marks beside the bottom of the ring.
        Text(cr, "0", cx - 13, knob.y + 47, 6.5, false, Align::kCenter, kLabelDim);
        Text(cr, "10", cx + 13, knob.y + 47, 6.5, false, Align::kCenter, kLabelDim);
    }
    const double mx = kMixX + artwork::kKnobSide / 2.0;
    const double my = kMixY + artwork::kKnobSide / 2.0;
    cairo_arc(cr, mx, my, 23.5, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    Text(cr, "WET / DRY", mx, kMixY + 58, 9, true, Align::kCenter, kLabel);
    // Two short lines centred under the switch's visible frame (22 x 14): one line would
    // run past the window's right edge.
    Text(cr, "KILL", kSwitchX + 11, kSwitchY + 24, 7, true, Align::kCenter, kLabel);
    Text(cr, "DRY", kSwitchX + 11, kSwitchY + 32, 7, true, Align::kCenter, kLabel);
}

// A faint decaying tail between the meters, above the knobs.
void Tail(cairo_t* cr)
{
    Recess(cr, 68, 112, 155, 72, 4, Rgb{0.075, 0.08, 0.088});
    cairo_save(cr);
    cairo_rectangle(cr, 68, 112, 155, 72);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, 72, 148);
    for (int i = 0; i <= 146; ++i)
    {
        const double t = i / 146.0;
        const double envelope = std::exp(-4.2 * t);
        const double wiggle = std::sin(i * 1.7) * std::cos(i * 0.43) + 0.35 * std::sin(i * 5.3);
        cairo_line_to(cr, 72 + i, 148 - 24 * envelope * wiggle);
    }
    SetRgb(cr, kAccent, 0.4);
    cairo_stroke(cr);
    cairo_restore(cr);
    Text(cr, "DECAY", 74, 122, 6.5, true, Align::kLeft, kLabelDim);
}

void Background(cairo_t* cr, Channels channels)
{
    PanelGround(cr);
    Logo(cr, channels == Channels::kHalted);
    if (channels == Channels::kHalted)
    {
        Recess(cr, 30, 150, 240, 110, 6);
        Text(cr, "SAMPLE RATE", 150, 190, 16, true, Align::kCenter, kWarm);
        Text(cr, "NOT SUPPORTED", 150, 212, 16, true, Align::kCenter, kWarm);
        Text(cr, "Use 44.1, 48, 88.2 or 96 kHz", 150, 240, 10, false, Align::kCenter, kLabel);
        return;
    }
    Text(cr, "IN", 47, 29, 8, true, Align::kCenter, kLabel);
    Text(cr, "OUT", 269, 29, 8, true, Align::kCenter, kLabel);
    for (int x : kMeterXs)
    {
        Meter(cr, x, kMeterTop, false);
    }
    MeterScale(cr, 36, 34, Align::kRight);
    MeterScale(cr, 277, 281, Align::kLeft);
    Toolbar(cr);
    Tail(cr);
    Knobs(cr);
    const char* badge = channels == Channels::kStereo ? "STEREO"
                        : channels == Channels::kMono ? "MONO"
                                                      : "MONO \xc2\xb7 STEREO";
    Recess(cr, 20, 418, 110, 16, 3);
    Text(cr, badge, 75, 429.5, 8, true, Align::kCenter, kAccent);
}

// ---- tool-bar buttons (frames stacked: released on top, pressed below) ----

void ButtonFace(cairo_t* cr, double y, double w, double h, bool pressed, bool lit)
{
    cairo_rectangle(cr, 0, y, w, h);
    cairo_set_source_rgb(cr, 0.09, 0.095, 0.105); // the tool-bar recess behind the button
    cairo_fill(cr);
    RoundedRect(cr, 1, y + 1, w - 2, h - 2, 3);
    cairo_set_source_rgb(cr, 0.02, 0.02, 0.025);
    cairo_fill(cr);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y + 2, 0, y + h - 2);
    const double top = pressed ? 0.16 : 0.33;
    const double bottom = pressed ? 0.22 : 0.20;
    cairo_pattern_add_color_stop_rgb(face, 0, top, top + 0.005, top + 0.015);
    cairo_pattern_add_color_stop_rgb(face, 1, bottom, bottom + 0.005, bottom + 0.015);
    RoundedRect(cr, 2, y + 2, w - 4, h - 4, 2.5);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    if (lit)
    {
        RoundedRect(cr, 2.5, y + 2.5, w - 5, h - 5, 2.5);
        SetRgb(cr, kAccent, 0.9);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

void LabelButton(cairo_t* cr, int w, int frameH, const std::vector<std::pair<const char*, bool>>& frames,
                 double textSize = 9)
{
    for (size_t k = 0; k < frames.size(); ++k)
    {
        const double y = double(k) * frameH;
        const bool lit = frames[k].second;
        ButtonFace(cr, y, w, frameH, false, lit);
        Text(cr, frames[k].first, w / 2.0, y + frameH / 2.0 + textSize * 0.39, textSize, true, Align::kCenter,
             lit ? kAccent : kLabel);
    }
}

void ArrowButton(cairo_t* cr, bool right)
{
    for (int k = 0; k < 2; ++k)
    {
        const double y = k * 10.0;
        ButtonFace(cr, y, 22, 10, k == 1, false);
        const double cx = 11, cy = y + 5;
        if (right)
        {
            cairo_move_to(cr, cx - 2.5, cy - 3);
            cairo_line_to(cr, cx + 3, cy);
            cairo_line_to(cr, cx - 2.5, cy + 3);
        }
        else
        {
            cairo_move_to(cr, cx + 2.5, cy - 3);
            cairo_line_to(cr, cx - 3, cy);
            cairo_line_to(cr, cx + 2.5, cy + 3);
        }
        cairo_close_path(cr);
        SetRgb(cr, k == 1 ? kAccent : kLabel);
        cairo_fill(cr);
    }
}

void SwitchStrip(cairo_t* cr)
{
    for (int k = 0; k < 2; ++k)
    {
        const double y = k * 14.0;
        ButtonFace(cr, y, 22, 14, k == 1, false);
        cairo_arc(cr, 11, y + 7, 3.2, 0, 2 * M_PI);
        if (k == 1)
        {
            SetRgb(cr, kRed);
            cairo_fill(cr);
            cairo_arc(cr, 11, y + 7, 5.5, 0, 2 * M_PI);
            SetRgb(cr, kRed, 0.25);
            cairo_fill(cr);
        }
        else
        {
            cairo_set_source_rgb(cr, 0.22, 0.08, 0.07);
            cairo_fill(cr);
        }
    }
}

// ---- surfaces ----

using Painter = std::function<void(cairo_t*)>;

cairo_surface_t* Draw(int width, int height, const Painter& paint)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    FixedFontOptions(cr);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// The part of source from (x, y) of the size, optionally darkened and tinted.
cairo_surface_t* Crop(cairo_surface_t* source, int x, int y, int width, int height,
                      const Painter& over = nullptr)
{
    return Draw(width, height,
                [&](cairo_t* cr)
                {
                    cairo_set_source_surface(cr, source, -x, -y);
                    cairo_paint(cr);
                    if (over)
                    {
                        over(cr);
                    }
                });
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::map<int32_t, cairo_surface_t*> ProductPictures()
{
    std::map<int32_t, cairo_surface_t*> pictures;
    pictures[1000] = Draw(kWidth, kHeight, [](cairo_t* cr) { Background(cr, Channels::kMixed); });
    pictures[1003] = Draw(kWidth, kHeight, [](cairo_t* cr) { Background(cr, Channels::kHalted); });
    pictures[1004] = Draw(kWidth, kHeight, [](cairo_t* cr) { Background(cr, Channels::kStereo); });
    pictures[1005] = Draw(kWidth, kHeight, [](cairo_t* cr) { Background(cr, Channels::kMono); });
    cairo_surface_t* main = pictures[1000];
    pictures[1001] = Crop(main, kToolbarX, kToolbarY, kToolbarW, kToolbarH);
    pictures[1002] = Crop(main, kToolbarX, kToolbarY, kToolbarW, kToolbarH,
                          [](cairo_t* cr)
                          {
                              cairo_set_source_rgba(cr, 0.03, 0.03, 0.035, 0.72);
                              cairo_paint(cr);
                              Text(cr, "POWER OFF", kToolbarW / 2.0, kToolbarH / 2.0 + 4, 11, true,
                                   Align::kCenter, kRed, 0.9);
                          });
    pictures[3012] = Crop(main, kKillPageX, kKillPageY, kKillPageW, kKillPageH);
    pictures[3010] = Crop(main, kKillPageX, kKillPageY, kKillPageW, kKillPageH,
                          [](cairo_t* cr)
                          {
                              // A red halo round the mix knob while the dry signal is killed.
                              const double cx = kMixX - kKillPageX + artwork::kKnobSide / 2.0;
                              const double cy = kMixY - kKillPageY + artwork::kKnobSide / 2.0;
                              cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, 16, cx, cy, 22);
                              cairo_pattern_add_color_stop_rgba(halo, 0, kRed.r, kRed.g, kRed.b, 0.7);
                              cairo_pattern_add_color_stop_rgba(halo, 1, kRed.r, kRed.g, kRed.b, 0.0);
                              cairo_arc(cr, cx, cy, 22, 0, 2 * M_PI);
                              cairo_set_source(cr, halo);
                              cairo_fill(cr);
                              cairo_pattern_destroy(halo);
                          });
    pictures[3000] = Draw(artwork::kKnobSide, artwork::kKnobSide * artwork::kKnobFrames,
                          [](cairo_t* cr) { KnobStrip(cr, kAccent); });
    pictures[3011] = Draw(artwork::kKnobSide, artwork::kKnobSide * artwork::kKnobFrames,
                          [](cairo_t* cr) { KnobStrip(cr, kRed); });
    pictures[3001] = Draw(22, 28, SwitchStrip);
    pictures[4001] = Draw(7, artwork::kMeterLength, [](cairo_t* cr) { Meter(cr, 0, 0, true); });
    // The A/B button draws its frames in reverse (value 1 shows frame 0): B active, A
    // active, off.
    pictures[2000] = Draw(44, 60,
                          [](cairo_t* cr) {
                              LabelButton(cr, 44, 20, {{"B", true}, {"A", true}, {"A/B", false}});
                          });
    // The memory button sits between the A/B button and the previous/next column: 24 wide.
    pictures[2004] = Draw(24, 40,
                          [](cairo_t* cr) {
                              LabelButton(cr, 24, 20, {{"MEM", false}, {"MEM", true}}, 7);
                          });
    pictures[2003] = Draw(54, 40,
                          [](cairo_t* cr) {
                              LabelButton(cr, 54, 20, {{"FILE", false}, {"FILE", true}});
                          });
    pictures[2001] = Draw(22, 20, [](cairo_t* cr) { ArrowButton(cr, false); });
    pictures[2002] = Draw(22, 20, [](cairo_t* cr) { ArrowButton(cr, true); });
    return pictures;
}

void PutPixels(cairo_surface_t* surface, const std::function<uint32_t(int, int)>& pixel)
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
        {
            row[x] = pixel(x, y);
        }
    }
    cairo_surface_mark_dirty(surface);
}

std::map<int32_t, cairo_surface_t*> TestPictures()
{
    std::map<int32_t, cairo_surface_t*> pictures;
    cairo_surface_t* background = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 450);
    PutPixels(background,
              [](int x, int y)
              {
                  return 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 |
                         uint32_t((x >> 8) << 4 | (y >> 8));
              });
    pictures[9001] = background;
    cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10 * artwork::kKnobFrames);
    PutPixels(strip,
              [](int, int y)
              {
                  const uint32_t k = uint32_t(y / 10);
                  return 0xFF000000u | k << 16 | 0x80u << 8 | (255u - k);
              });
    pictures[9002] = strip;
    cairo_surface_t* button = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    PutPixels(button, [](int, int y) { return y < 4 ? 0xFFFF0000u : 0xFF00FF00u; });
    pictures[9003] = button;
    return pictures;
}

bool Check(const ArtworkEntry& entry, cairo_surface_t* surface)
{
    if (surface == nullptr || cairo_image_surface_get_width(surface) != entry.width ||
        cairo_image_surface_get_height(surface) != entry.height)
    {
        std::fprintf(stderr, "artwork-gen: %d (%s) is not %d x %d\n", entry.id, entry.name, entry.width,
                     entry.height);
        return false;
    }
    if (entry.opaque)
    {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < entry.height; ++y)
        {
            for (int x = 0; x < entry.width; ++x)
            {
                uint32_t p;
                std::memcpy(&p, data + y * stride + x * 4, 4);
                if ((p >> 24) != 0xFF)
                {
                    std::fprintf(stderr, "artwork-gen: %d (%s) not opaque at (%d, %d)\n", entry.id,
                                 entry.name, x, y);
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "product") != 0 && std::strcmp(argv[1], "test") != 0))
    {
        std::fprintf(stderr, "usage: artwork-gen product|test <png folder> <table.cpp>\n");
        return 2;
    }
    const bool product = std::strcmp(argv[1], "product") == 0;
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);

    std::map<int32_t, cairo_surface_t*> pictures = product ? ProductPictures() : TestPictures();
    std::map<int32_t, std::vector<unsigned char>> bytes;
    bool ok = true;
    const ArtworkEntry* table = product ? artwork::kProductArtwork : artwork::kTestArtwork;
    const size_t count = product ? std::size(artwork::kProductArtwork) : std::size(artwork::kTestArtwork);
    for (size_t i = 0; i < count; ++i)
    {
        const ArtworkEntry& entry = table[i];
        cairo_surface_t* surface = pictures.count(entry.id) != 0 ? pictures[entry.id] : nullptr;
        if (!Check(entry, surface))
        {
            ok = false;
            continue;
        }
        std::vector<unsigned char>& png = bytes[entry.id];
        if (cairo_surface_write_to_png_stream(surface, AppendBytes, &png) != CAIRO_STATUS_SUCCESS)
        {
            std::fprintf(stderr, "artwork-gen: %d does not encode\n", entry.id);
            ok = false;
            continue;
        }
        std::ofstream file(folder / (std::to_string(entry.id) + ".png"), std::ios::binary);
        file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    if (!product)
    {
        const char broken[] = "not a picture";
        bytes[artwork::kTestBrokenId].assign(broken, broken + sizeof broken - 1);
    }
    for (auto& [id, surface] : pictures)
    {
        cairo_surface_destroy(surface);
    }
    if (!ok)
    {
        return 1;
    }

    const std::string tableName = product ? "kProductTable" : "kTestTable";
    std::ofstream out(argv[3]);
    out << "// Generated by tools/artwork-gen (" << argv[1] << "); do not edit.\n"
        << "#include \"platform/gui/GuiResources.h\"\n#include \"tools/artwork-gen/Artwork.h\"\n\n"
        << "#include <cstdint>\n\nnamespace artwork\n{\nnamespace\n{\n\n// clang-format off\n";
    for (const auto& [id, png] : bytes)
    {
        out << "const uint8_t kPicture" << id << "[] = {";
        for (size_t i = 0; i < png.size(); ++i)
        {
            out << (i % 24 == 0 ? "\n    " : "") << unsigned(png[i]) << ",";
        }
        out << "\n};\n";
    }
    out << "\nconst platform::gui::ResourceEntry " << tableName << "[] = {\n";
    for (const auto& [id, png] : bytes)
    {
        out << "    {" << id << ", kPicture" << id << ", sizeof kPicture" << id << "},\n";
    }
    out << "};\n// clang-format on\n\n} // namespace\n\nvoid "
        << (product ? "RegisterProductArtwork" : "RegisterTestArtwork")
        << "()\n{\n    platform::gui::RegisterResources(" << tableName << ", sizeof " << tableName
        << " / sizeof " << tableName << "[0]);\n}\n\n} // namespace artwork\n";
    return out.good() ? 0 : 1;
}
