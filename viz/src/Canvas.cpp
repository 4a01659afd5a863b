#include "Canvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace viz {
namespace {

constexpr const char* kFontFamily = "Sans";
// Bytes of SVG held back so that the text layer can go before "</svg>".
constexpr size_t kHeldBack = 256;

std::string XmlEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        // XML 1.0 has no place for control characters, not even escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
            continue;
        }
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

bool FormatOf(const std::string& path, PlotFormat& format) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = path.substr(dot + 1);
    if (strcasecmp(ext.c_str(), "png") == 0) format = PlotFormat::Png;
    else if (strcasecmp(ext.c_str(), "svg") == 0) format = PlotFormat::Svg;
    else if (strcasecmp(ext.c_str(), "pdf") == 0) format = PlotFormat::Pdf;
    else return false;
    return true;
}

Canvas::Canvas(PlotFormat format, int width, int height, PlotFile& file)
    : m_format(format), m_width(width), m_height(height), m_file(file) {
    switch (format) {
    case PlotFormat::Png:
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        break;
    case PlotFormat::Svg:
        m_surface = cairo_svg_surface_create_for_stream(WriteChunk, this, width, height);
        cairo_svg_surface_set_document_unit(m_surface, CAIRO_SVG_UNIT_PX);
        break;
    case PlotFormat::Pdf:
        m_surface = cairo_pdf_surface_create_for_stream(WriteChunk, this, width, height);
        break;
    }
    m_cr = cairo_create(m_surface);
    cairo_set_source_rgb(m_cr, 1, 1, 1);
    cairo_paint(m_cr);
    // A font map of the picture's own: the process-wide one would keep its
    // fonts (and fontconfig's patterns) to the end of the process.
    m_fontMap = pango_cairo_font_map_new();
    m_context = pango_font_map_create_context(m_fontMap);
    // Sizes are given in pixels: one point per pixel.
    pango_cairo_context_set_resolution(m_context, 72);
    pango_cairo_update_context(m_cr, m_context);
    m_layout = pango_layout_new(m_context);
}

Canvas::~Canvas() {
    if (m_layout) g_object_unref(m_layout);
    if (m_context) g_object_unref(m_context);
    if (m_fontMap) g_object_unref(m_fontMap);
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

void Canvas::SetColour(const Rgb& c, double alpha) const {
    cairo_set_source_rgba(m_cr, c.r, c.g, c.b, alpha);
}

// Pango takes UTF-8 only: a name that is not (bytes of another code page)
// shows its bad bytes as replacement characters instead of nothing.
std::string Canvas::Shown(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out = valid;
    g_free(valid);
    return out;
}

PangoLayout* Canvas::Layout(const std::string& text, double size, bool bold) {
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kFontFamily);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(m_layout, font);
    pango_font_description_free(font);
    const std::string shown = Shown(text);
    pango_layout_set_text(m_layout, shown.c_str(), static_cast<int>(shown.size()));
    return m_layout;
}

TextSize Canvas::Measure(const std::string& text, double size, bool bold) {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(Layout(text, size, bold), &w, &h);
    return {static_cast<double>(w), static_cast<double>(h)};
}

TextSize Canvas::Text(const std::string& text, double x, double y, double size, const Rgb& colour,
                      double align, bool bold) {
    PangoLayout* layout = Layout(text, size, bold);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    const double left = x - align * w;
    SetColour(colour);
    cairo_move_to(m_cr, left, y);
    pango_cairo_update_layout(m_cr, layout);
    pango_cairo_show_layout(m_cr, layout);
    cairo_new_path(m_cr);
    if (m_format == PlotFormat::Svg)
        m_texts.push_back({Shown(text), left, y + pango_layout_get_baseline(layout) / double(PANGO_SCALE),
                           size, bold});
    return {static_cast<double>(w), static_cast<double>(h)};
}

cairo_status_t Canvas::WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<Canvas*>(closure);
    self->Pass(data, length);
    return self->m_file.Failed() ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

void Canvas::Pass(const unsigned char* data, size_t length) {
    if (m_format != PlotFormat::Svg) {
        m_file.Write(data, length);
        return;
    }
    m_tail.append(reinterpret_cast<const char*>(data), length);
    if (m_tail.size() > 2 * kHeldBack) {
        const size_t out = m_tail.size() - kHeldBack;
        m_file.Write(m_tail.data(), out);
        m_tail.erase(0, out);
    }
}

bool Canvas::Finish(std::string& error) {
    cairo_status_t status = cairo_status(m_cr);
    if (status == CAIRO_STATUS_SUCCESS && m_format == PlotFormat::Png) {
        cairo_surface_flush(m_surface);
        status = cairo_surface_write_to_png_stream(m_surface, WriteChunk, this);
    } else if (status == CAIRO_STATUS_SUCCESS) {
        cairo_surface_finish(m_surface);
        status = cairo_surface_status(m_surface);
    }
    if (status == CAIRO_STATUS_SUCCESS && m_format == PlotFormat::Svg) {
        // The texts again, invisible, over their glyphs: the picture can be
        // searched and its texts selected and read.
        const size_t end = m_tail.rfind("</svg>");
        if (end == std::string::npos) {
            error = "the SVG document came out incomplete";
            return false;
        }
        std::string layer = "<g id=\"text-layer\" fill-opacity=\"0\" font-family=\"sans-serif\">\n";
        for (const PlacedText& t : m_texts) {
            char at[96];
            std::snprintf(at, sizeof at, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"%.1f\"%s>", t.x,
                          t.baseline, t.size, t.bold ? " font-weight=\"bold\"" : "");
            layer += at + XmlEscaped(t.text) + "</text>\n";
        }
        layer += "</g>\n";
        m_tail.insert(end, layer);
        m_file.Write(m_tail.data(), m_tail.size());
        m_tail.clear();
    }
    if (status != CAIRO_STATUS_SUCCESS && !m_file.Failed()) {
        error = std::string("drawing failed: ") + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace viz
