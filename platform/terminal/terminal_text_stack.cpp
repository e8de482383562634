// The text stack (Pango and Cairo, and what they bring: X11's libraries among them) for the
// terminal saver, loaded when a message is first drawn: a terminal saver that shows none maps
// none of it. The text canvas calls the functions by their own names; each one here finds its
// namesake in the loaded libraries on its first call. The canvas opens the stack before it
// calls any of them (pango_text_canvas.h), so none is called without it.
#include <dlfcn.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>

#include "platform/unix/pango_text_canvas.h"
#include "platform/unix/translation.h"

namespace {

constexpr const char* kTextStack = "libpangocairo-1.0.so.0";  // Cairo and Pango come with it

void* stack = nullptr;
bool tried = false;

// The loaded function of that name; one called before the stack was opened is a fault.
template <typename Function>
Function Find(const char* name) {
    void* found = stack != nullptr ? dlsym(stack, name) : nullptr;
    if (found == nullptr) {
        std::fprintf(stderr, "glyphrain: %s\n",
                     unixshared::Format(_("the text stack has no %s"), name).c_str());
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

}  // namespace

namespace unixshared {

bool TextStackOpen() { return stack != nullptr; }

bool OpenTextStack() {
    if (!tried) {
        tried = true;
        stack = dlopen(kTextStack, RTLD_NOW | RTLD_LOCAL);
        if (stack == nullptr) {
            const char* error = dlerror();
            std::fprintf(stderr, "glyphrain: %s\n",
                         Format(_("cannot load %s, so no message is shown: %s"), kTextStack,
                                error != nullptr ? error : "")
                             .c_str());
        }
    }
    return stack != nullptr;
}

}  // namespace unixshared

// Each function of the stack that the text canvas and the drawing objects call, with the
// header's own declaration, forwarded.
#define GLYPHRAIN_FORWARD(result, name, parameters, arguments) \
    extern "C" result name parameters {                        \
        static const auto real = Find<decltype(&name)>(#name); \
        return real arguments;                                 \
    }

GLYPHRAIN_FORWARD(void, cairo_clip, (cairo_t * cr), (cr))
GLYPHRAIN_FORWARD(cairo_t*, cairo_create, (cairo_surface_t * target), (target))
GLYPHRAIN_FORWARD(void, cairo_destroy, (cairo_t * cr), (cr))
GLYPHRAIN_FORWARD(void, cairo_fill, (cairo_t * cr), (cr))
GLYPHRAIN_FORWARD(cairo_font_options_t*, cairo_font_options_create, (void), ())
GLYPHRAIN_FORWARD(void, cairo_font_options_destroy, (cairo_font_options_t * options), (options))
GLYPHRAIN_FORWARD(void, cairo_font_options_set_antialias,
                  (cairo_font_options_t * options, cairo_antialias_t antialias),
                  (options, antialias))
GLYPHRAIN_FORWARD(void, cairo_font_options_set_hint_metrics,
                  (cairo_font_options_t * options, cairo_hint_metrics_t metrics),
                  (options, metrics))
GLYPHRAIN_FORWARD(void, cairo_font_options_set_hint_style,
                  (cairo_font_options_t * options, cairo_hint_style_t style), (options, style))
GLYPHRAIN_FORWARD(cairo_surface_t*, cairo_image_surface_create,
                  (cairo_format_t format, int width, int height), (format, width, height))
GLYPHRAIN_FORWARD(unsigned char*, cairo_image_surface_get_data, (cairo_surface_t * surface),
                  (surface))
GLYPHRAIN_FORWARD(int, cairo_image_surface_get_height, (cairo_surface_t * surface), (surface))
GLYPHRAIN_FORWARD(int, cairo_image_surface_get_stride, (cairo_surface_t * surface), (surface))
GLYPHRAIN_FORWARD(int, cairo_image_surface_get_width, (cairo_surface_t * surface), (surface))
GLYPHRAIN_FORWARD(void, cairo_move_to, (cairo_t * cr, double x, double y), (cr, x, y))
GLYPHRAIN_FORWARD(void, cairo_rectangle,
                  (cairo_t * cr, double x, double y, double width, double height),
                  (cr, x, y, width, height))
GLYPHRAIN_FORWARD(void, cairo_set_source_rgb, (cairo_t * cr, double red, double green, double blue),
                  (cr, red, green, blue))
GLYPHRAIN_FORWARD(void, cairo_surface_destroy, (cairo_surface_t * surface), (surface))
GLYPHRAIN_FORWARD(void, cairo_surface_flush, (cairo_surface_t * surface), (surface))
GLYPHRAIN_FORWARD(cairo_status_t, cairo_surface_status, (cairo_surface_t * surface), (surface))
GLYPHRAIN_FORWARD(void, g_object_unref, (gpointer object), (object))
GLYPHRAIN_FORWARD(void, pango_cairo_context_set_font_options,
                  (PangoContext * context, const cairo_font_options_t* options), (context, options))
GLYPHRAIN_FORWARD(PangoLayout*, pango_cairo_create_layout, (cairo_t * cr), (cr))
GLYPHRAIN_FORWARD(void, pango_cairo_show_layout, (cairo_t * cr, PangoLayout* layout), (cr, layout))
GLYPHRAIN_FORWARD(void, pango_font_description_free, (PangoFontDescription * description),
                  (description))
GLYPHRAIN_FORWARD(PangoFontDescription*, pango_font_description_new, (void), ())
GLYPHRAIN_FORWARD(void, pango_font_description_set_absolute_size,
                  (PangoFontDescription * description, double size), (description, size))
GLYPHRAIN_FORWARD(void, pango_font_description_set_family,
                  (PangoFontDescription * description, const char* family), (description, family))
GLYPHRAIN_FORWARD(void, pango_font_description_set_weight,
                  (PangoFontDescription * description, PangoWeight weight), (description, weight))
GLYPHRAIN_FORWARD(void, pango_layout_context_changed, (PangoLayout * layout), (layout))
GLYPHRAIN_FORWARD(PangoContext*, pango_layout_get_context, (PangoLayout * layout), (layout))
GLYPHRAIN_FORWARD(void, pango_layout_get_pixel_size,
                  (PangoLayout * layout, int* width, int* height), (layout, width, height))
GLYPHRAIN_FORWARD(void, pango_layout_set_alignment,
                  (PangoLayout * layout, PangoAlignment alignment), (layout, alignment))
GLYPHRAIN_FORWARD(void, pango_layout_set_font_description,
                  (PangoLayout * layout, const PangoFontDescription* description),
                  (layout, description))
GLYPHRAIN_FORWARD(void, pango_layout_set_text, (PangoLayout * layout, const char* text, int length),
                  (layout, text, length))
GLYPHRAIN_FORWARD(void, pango_layout_set_width, (PangoLayout * layout, int width), (layout, width))
GLYPHRAIN_FORWARD(void, pango_layout_set_wrap, (PangoLayout * layout, PangoWrapMode wrap),
                  (layout, wrap))
