// The drawing surface of one picture: a Cairo surface of the file's format
// writing into a PlotFile, and text shaped by Pango. Sizes are pixels (user
// units of SVG, points of PDF).
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "PlotFile.h"
#include "viz/Bins.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace viz {

enum class PlotFormat { Png, Svg, Pdf };

// The format named by a file's extension (case ignored); false when none is.
bool FormatOf(const std::string& path, PlotFormat& format);

struct TextSize {
    double width, height;
};

class Canvas {
public:
    Canvas(PlotFormat format, int width, int height, PlotFile& file);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    PlotFormat Format() const { return m_format; }
    bool IsRaster() const { return m_format == PlotFormat::Png; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void SetColour(const Rgb& c, double alpha = 1) const;
    // Draws text with its top at y and x at its left (align 0), centre (0.5)
    // or right (1); returns its size.
    TextSize Text(const std::string& text, double x, double y, double size, const Rgb& colour,
                  double align = 0, bool bold = false);
    TextSize Measure(const std::string& text, double size, bool bold = false);

    // Completes the picture and writes it out; false with a message on failure.
    bool Finish(std::string& error);

private:
    struct PlacedText {
        std::string text;
        double x, baseline, size;
        bool bold;
    };
    static std::string Shown(const std::string& text);
    PangoLayout* Layout(const std::string& text, double size, bool bold);
    static cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length);
    void Pass(const unsigned char* data, size_t length);

    PlotFormat m_format;
    int m_width, m_height;
    PlotFile& m_file;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    PangoFontMap* m_fontMap = nullptr;
    PangoContext* m_context = nullptr;
    PangoLayout* m_layout = nullptr;
    // SVG: the texts drawn, written again as a text layer (Cairo writes
    // glyph outlines only), and the held-back end of the document.
    std::vector<PlacedText> m_texts;
    std::string m_tail;
};

}  // namespace viz
