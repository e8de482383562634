// Linux backend of platform/config_dialog.h: dialog 101 in GTK 3. The template's controls stand
// at their dialog-unit geometry; this file answers the seam's calls and passes what the user did
// to the handlers of config/config_mode.h, which make every decision.
#include "platform/gtk/gtk_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/config_mode.h"
#include "config/dialog_logic.h"
#include "config/list_model.h"
#include "config/settings.h"
#include "platform/config_dialog.h"
#include "resources/resource.h"
// Last: Xlib's macros (None, Bool ...) would clash with the names above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/unix/narrow_text.h"
#include "platform/unix/regfile_registry.h"
#include "platform/unix/translation.h"

namespace {

enum class ControlKind { GroupBox, Label, Trackbar, ComboBox, Button, DefaultButton, CheckBox };

enum : std::uint32_t {
    kDisabled = 1u << 0,
    kEditField = 1u << 1,
    kSorted = 1u << 2,
    kTicksBothSides = 1u << 3,
    kAutoTicks = 1u << 4,
    kTabStop = 1u << 5,
    kMultiLine = 1u << 6,
};

// The template's two layouts: the compact one, the original dialog sized for short Chinese
// texts, and the roomy one, with room for longer words.
enum Layout { kCompact = 0, kRoomy = 1, kLayoutCount = 2 };

struct DialogTemplate {
    const char* caption;  // the English source text; shown in the user's language
    int width[kLayoutCount];
    int height[kLayoutCount];
    const char* fontFace;
    int fontPoints;
};

struct Box {
    int x;
    int y;
    int width;
    int height;
};

struct ControlTemplate {
    ControlKind kind;
    const char* text;  // the English source text; shown in the user's language
    std::int32_t id;
    Box box[kLayoutCount];
    std::uint32_t flags;
};

struct StringTemplate {
    std::int32_t id;
    const char* text;  // the English source text; shown in the user's language
};

// kDialog101, kControls101 and kStrings101, written from resources/config_dialog.rc.in at
// build time.
#include "dialog_template.inc"

constexpr int kControlCount = static_cast<int>(sizeof kControls101 / sizeof kControls101[0]);
constexpr const char* kDialogName = "glyphrain-config";

// Controls are a little tighter than the theme's defaults, so that each fits the box its
// template gives it; the dialog's font is the template's.
constexpr const char* kStyle =
    "#glyphrain-config, #glyphrain-config * { font-family: \"%s\"; font-size: %dpt; }"
    "#glyphrain-config button { min-height: 0; min-width: 0; padding: 0 4px; }"
    "#glyphrain-config entry { min-height: 0; padding: 0 3px; }"
    "#glyphrain-config combobox button { padding: 0 3px; }"
    "#glyphrain-config scale { padding: 0 6px; }"
    "#glyphrain-config scale slider { min-width: 10px; min-height: 14px; margin: -4px; }"
    "#glyphrain-config scale trough { min-height: 4px; }"
    "#glyphrain-config scale marks { margin: 0; }"
    "#glyphrain-config scale mark indicator { min-height: 4px; }"
    "#glyphrain-config check { min-width: 12px; min-height: 12px; margin: 0 4px 0 0; }"
    "#glyphrain-config checkbutton { padding: 0; }"
    "#glyphrain-config frame > border { border-radius: 0; }";

struct Trackbar {
    std::int32_t minimum = 0;
    std::int32_t maximum = 100;
    std::int32_t frequency = 1;
};

struct Control {
    const ControlTemplate* source = nullptr;
    GtkWidget* widget = nullptr;
    GtkWidget* label = nullptr;  // a group box's caption
    Trackbar bar;
    bool tracking = false;  // a trackbar held with the mouse
    // A combo box's items as the core gave them, its order and its selection; the widget's
    // own list shows them as UTF-8 in the same order.
    ListModel list;
};

struct DialogState {
    GtkWidget* window = nullptr;
    GdkWindow* owner = nullptr;
    Control controls[kControlCount];
    double baseX = 6;  // dialog base units in pixels: 4 horizontal and 8 vertical units each
    double baseY = 13;
    int quiet = 0;  // above 0 while the seam itself changes a control: no notification then
    bool ended = false;
    bool failed = false;   // it could not be shown
    bool unsaved = false;  // OK could not save, and no later OK did
    gtk::FrameContext frameContext = {};
    Layout layout = kRoomy;
};

DialogState state;

// The seam's own changes to controls notify nobody, as messages sent to Windows controls do not.
struct Quiet {
    Quiet() { ++state.quiet; }
    ~Quiet() { --state.quiet; }
};

platform::Window Handle() { return platform::Window{reinterpret_cast<std::uintptr_t>(&state)}; }

Control* Find(std::int32_t id) {
    for (Control& control : state.controls) {
        if (control.source != nullptr && control.source->id == id) {
            return &control;
        }
    }
    return nullptr;
}

GtkWidget* Widget(platform::Window dialog, std::int32_t id) {
    if (dialog != Handle() || state.window == nullptr) {
        return nullptr;
    }
    Control* control = Find(id);
    return control != nullptr ? control->widget : nullptr;
}

GtkComboBox* Combo(platform::Window dialog, std::int32_t id) {
    GtkWidget* widget = Widget(dialog, id);
    return widget != nullptr && GTK_IS_COMBO_BOX(widget) ? GTK_COMBO_BOX(widget) : nullptr;
}

GtkRange* Range(platform::Window dialog, std::int32_t id) {
    GtkWidget* widget = Widget(dialog, id);
    return widget != nullptr && GTK_IS_RANGE(widget) ? GTK_RANGE(widget) : nullptr;
}

GtkListStore* Store(GtkComboBox* combo) { return GTK_LIST_STORE(gtk_combo_box_get_model(combo)); }

GtkEntry* EditField(GtkComboBox* combo) {
    if (!gtk_combo_box_get_has_entry(combo)) {
        return nullptr;
    }
    return GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo)));
}

// The template's access keys (&S) in GTK's notation (_S); && is a plain &, a plain _ doubles.
std::string Mnemonic(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '&') {
            if (p[1] == '&') {
                out += '&';
                ++p;
            } else {
                out += '_';
            }
        } else if (*p == '_') {
            out += "__";
        } else {
            out += *p;
        }
    }
    return out;
}

// The catalogue of the user's language names its layout; English and any language without a
// catalogue take the roomy one.
Layout ChosenLayout() {
    return std::strcmp(unixshared::TranslateIn("dialog layout", "roomy"), "compact") == 0 ? kCompact
                                                                                          : kRoomy;
}

const Box& BoxOf(const ControlTemplate& control) { return control.box[state.layout]; }

// A text of the template in the user's language, access key in GTK's notation.
std::string ShownText(const char* source) { return Mnemonic(_(source)); }

int DialogX(int units) { return static_cast<int>(std::lround(units * state.baseX / 4)); }
int DialogY(int units) { return static_cast<int>(std::lround(units * state.baseY / 8)); }

// ---- list texts ----

// Widgets take UTF-8 only: narrow text shows by the rules of narrow text here.
std::string Displayable(const char* text) { return narrow::ToUtf8(text, std::strlen(text)); }

// The item's text, or nothing when index names no item. The caller frees it.
gchar* ItemText(GtkComboBox* combo, std::int32_t index) {
    GtkTreeIter iter;
    if (index < 0 ||
        !gtk_tree_model_iter_nth_child(gtk_combo_box_get_model(combo), &iter, nullptr, index)) {
        return nullptr;
    }
    gchar* text = nullptr;
    gtk_tree_model_get(gtk_combo_box_get_model(combo), &iter, 0, &text, -1);
    return text;
}

// Copies at most capacity - 1 bytes of text and the NUL, never ending inside a character.
void CopyCut(const char* text, char* out, std::int32_t capacity) {
    if (capacity <= 0) {
        return;
    }
    const char* end = text;
    while (*end != '\0') {
        const char* next = g_utf8_find_next_char(end, nullptr);
        if (next == nullptr || next - text > capacity - 1) {
            break;
        }
        end = next;
    }
    std::memcpy(out, text, static_cast<std::size_t>(end - text));
    out[end - text] = '\0';
}

// ---- notifications to the core ----

void Command(std::int32_t notification, std::int32_t id) {
    if (state.window != nullptr && !state.ended) {
        ConfigDialogCommand(Handle(), notification, id);
        // OK ends the dialog only once the settings were saved.
        if (id == kOkId && state.ended) {
            state.unsaved = false;
        }
    }
}

void Scrolled(std::int32_t id) {
    if (state.window != nullptr && !state.ended) {
        ConfigDialogScrolled(Handle(), id);
    }
}

std::int32_t IdOf(gpointer data) { return static_cast<std::int32_t>(GPOINTER_TO_INT(data)); }

void ButtonClicked(GtkButton*, gpointer id) { Command(0, IdOf(id)); }

// An automatic check box has already changed its state when it tells of the click.
void CheckToggled(GtkToggleButton*, gpointer id) {
    if (state.quiet == 0) {
        Command(0, IdOf(id));
    }
}

// A pick from a list; typing in the edit field leaves no item selected and tells of itself.
void ListChanged(GtkComboBox* combo, gpointer id) {
    if (Control* control = Find(IdOf(id))) {
        control->list.Select(gtk_combo_box_get_active(combo));
    }
    if (state.quiet == 0 && gtk_combo_box_get_active(combo) >= 0) {
        Command(kSelectionChangeCode, IdOf(id));
    }
}

// The edit field changed: by the user's typing, or by a pick, which tells of itself as above.
void EditChanged(GtkEditable*, gpointer data) {
    Control* control = static_cast<Control*>(data);
    if (state.quiet == 0 && gtk_combo_box_get_active(GTK_COMBO_BOX(control->widget)) < 0) {
        Command(kEditChangeCode, control->source->id);
    }
}

// The edit field does not scroll: typing takes no more text than fits its visible width. Texts
// set from the list are taken whole, as a Windows edit field takes them.
void LimitToFieldWidth(GtkEditable* editable, const gchar* text, gint length, gint* position,
                       gpointer data) {
    Control* control = static_cast<Control*>(data);
    GtkEntry* entry = GTK_ENTRY(editable);
    const char* current = gtk_entry_get_text(entry);
    const std::string inserted(text, length < 0 ? std::strlen(text) : length);
    gchar* picked = ItemText(GTK_COMBO_BOX(control->widget),
                             gtk_combo_box_get_active(GTK_COMBO_BOX(control->widget)));
    const bool fromList = picked != nullptr && current[0] == '\0' && inserted == picked;
    g_free(picked);
    if (state.quiet != 0 || fromList) {
        return;
    }
    GdkRectangle area;
    gtk_entry_get_text_area(entry, &area);
    const std::size_t at =
        static_cast<std::size_t>(g_utf8_offset_to_pointer(current, *position) - current);
    const std::string before(current, at);
    const std::string after(current + at);
    // The longest start of the inserted text, whole characters only, that still fits.
    std::size_t fits = inserted.size();
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(entry), nullptr);
    for (;;) {
        const std::string candidate = before + inserted.substr(0, fits) + after;
        pango_layout_set_text(layout, candidate.c_str(), -1);
        int width = 0;
        pango_layout_get_pixel_size(layout, &width, nullptr);
        if (width <= area.width || fits == 0) {
            break;
        }
        fits = static_cast<std::size_t>(
            g_utf8_find_prev_char(inserted.c_str(), inserted.c_str() + fits) - inserted.c_str());
    }
    g_object_unref(layout);
    if (fits == inserted.size()) {
        return;
    }
    g_signal_stop_emission_by_name(editable, "insert-text");
    if (fits > 0) {
        g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(LimitToFieldWidth),
                                        data);
        gtk_editable_insert_text(editable, inserted.c_str(), static_cast<gint>(fits), position);
        g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(LimitToFieldWidth),
                                          data);
    }
    gtk_widget_error_bell(GTK_WIDGET(entry));
}

void TrackbarMoved(GtkRange*, gpointer id) {
    if (state.quiet == 0) {
        Scrolled(IdOf(id));
    }
}

// The end of tracking is a scroll notification of its own, after the moves, as on Windows.
gboolean TrackbarPressed(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->button == GDK_BUTTON_PRIMARY) {
        static_cast<Control*>(data)->tracking = true;
    }
    return FALSE;
}

gboolean TrackbarReleased(GtkWidget*, GdkEventButton* event, gpointer data) {
    Control* control = static_cast<Control*>(data);
    if (event->button == GDK_BUTTON_PRIMARY && control->tracking) {
        control->tracking = false;
        Scrolled(control->source->id);
    }
    return FALSE;
}

gboolean TrackbarKeyReleased(GtkWidget*, GdkEventKey* event, gpointer id) {
    switch (event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_Right:
    case GDK_KEY_Up:
    case GDK_KEY_Down:
    case GDK_KEY_Page_Up:
    case GDK_KEY_Page_Down:
    case GDK_KEY_Home:
    case GDK_KEY_End:
    case GDK_KEY_KP_Left:
    case GDK_KEY_KP_Right:
    case GDK_KEY_KP_Up:
    case GDK_KEY_KP_Down:
    case GDK_KEY_KP_Page_Up:
    case GDK_KEY_KP_Page_Down:
    case GDK_KEY_KP_Home:
    case GDK_KEY_KP_End:
        Scrolled(IdOf(id));
        break;
    default:
        break;
    }
    return FALSE;
}

gboolean FramePaints(GtkWidget* frame, cairo_t* cairo, gpointer) {
    gtk::FrameContext context = {cairo, frame};
    if (state.window != nullptr) {
        PaintConfigPreview(Handle(), IDC_PREVIEW_FRAME, gtk::ToContext(&context));
    }
    return FALSE;
}

bool IsPushButton(GtkWidget* widget) {
    return widget != nullptr && GTK_IS_BUTTON(widget) && !GTK_IS_TOGGLE_BUTTON(widget);
}

// Escape is Cancel and Enter is OK wherever the focus is, except that Enter on a focused push
// button presses that button.
gboolean KeyPressed(GtkWidget* window, GdkEventKey* event, gpointer) {
    switch (event->keyval) {
    case GDK_KEY_Escape:
        Command(0, kCancelId);
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        if (IsPushButton(gtk_window_get_focus(GTK_WINDOW(window)))) {
            return FALSE;
        }
        Command(0, kOkId);
        return TRUE;
    default:
        return FALSE;
    }
}

gboolean CloseBox(GtkWidget*, GdkEvent*, gpointer) {
    if (state.window != nullptr && !state.ended) {
        CloseConfigDialog(Handle());
    }
    return TRUE;  // the core ends the dialog, or leaves it open
}

void Destroyed(GtkWidget*, gpointer) { StopConfigDialog(Handle()); }

// A posted Preview command runs after the handler that posted it, unless the dialog has ended.
gboolean PostedPreview(gpointer) {
    Command(0, IDC_PREVIEW);
    return G_SOURCE_REMOVE;
}

// ---- building the dialog ----

void ApplyStyle(GtkWidget* window) {
    gchar* css = g_strdup_printf(kStyle, kDialog101.fontFace, kDialog101.fontPoints);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    g_free(css);
}

// Dialog base units of the dialog's font, measured as the system measures them: the average
// width of the 52 Latin letters and the line height. A language's texts may come from a
// fallback font with taller lines (Chinese, Japanese), as the system's font for that language
// has them: the line height is the tallest line of the texts shown.
void MeasureBaseUnits(GtkWidget* window) {
    PangoLayout* layout = gtk_widget_create_pango_layout(
        window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    for (const ControlTemplate& control : kControls101) {
        if (control.text[0] != '\0') {
            pango_layout_set_text(layout, _(control.text), -1);
            int lineHeight = 0;
            pango_layout_get_pixel_size(layout, nullptr, &lineHeight);
            height = std::max(height, lineHeight);
        }
    }
    g_object_unref(layout);
    if (width > 0 && height > 0) {
        state.baseX = (width / 26.0 + 1) / 2;
        state.baseY = height;
    }
}

GtkWidget* MakeCombo(Control& control) {
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    GtkWidget* combo;
    if ((control.source->flags & kEditField) != 0) {
        combo = gtk_combo_box_new_with_model_and_entry(GTK_TREE_MODEL(store));
        gtk_combo_box_set_entry_text_column(GTK_COMBO_BOX(combo), 0);
        GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo));
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        g_signal_connect(entry, "changed", G_CALLBACK(EditChanged), &control);
        g_signal_connect(entry, "insert-text", G_CALLBACK(LimitToFieldWidth), &control);
    } else {
        combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(store));
        // A list that does not sort holds the program's own texts (AddTextItem).
        if ((control.source->flags & kSorted) == 0) {
            gtk_widget_set_name(combo, "glyphrain-texts");
        }
        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
        gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), text, TRUE);
        gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo), text, "text", 0);
    }
    g_object_unref(store);
    g_signal_connect(combo, "changed", G_CALLBACK(ListChanged),
                     GINT_TO_POINTER(control.source->id));
    return combo;
}

GtkWidget* MakeTrackbar(Control& control) {
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    gtk_scale_set_has_origin(GTK_SCALE(scale), FALSE);  // a thumb on a plain channel
    gtk_range_set_round_digits(GTK_RANGE(scale), 0);
    // The left end is the minimum whatever the reading direction.
    gtk_widget_set_direction(scale, GTK_TEXT_DIR_LTR);
    gpointer id = GINT_TO_POINTER(control.source->id);
    g_signal_connect(scale, "value-changed", G_CALLBACK(TrackbarMoved), id);
    g_signal_connect(scale, "button-press-event", G_CALLBACK(TrackbarPressed), &control);
    g_signal_connect(scale, "button-release-event", G_CALLBACK(TrackbarReleased), &control);
    g_signal_connect(scale, "key-release-event", G_CALLBACK(TrackbarKeyReleased), id);
    return scale;
}

GtkWidget* MakeLabel(Control& control) {
    const ControlTemplate& source = *control.source;
    if (source.id == IDC_PREVIEW_FRAME) {
        GtkWidget* frame = gtk_drawing_area_new();
        g_signal_connect(frame, "draw", G_CALLBACK(FramePaints), nullptr);
        return frame;
    }
    GtkWidget* label = gtk_label_new_with_mnemonic(ShownText(source.text).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_yalign(GTK_LABEL(label), 0);
    // A static text wraps at word breaks; what does not fit its box is cut off.
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    return label;
}

GtkWidget* MakeControl(Control& control) {
    const ControlTemplate& source = *control.source;
    gpointer id = GINT_TO_POINTER(source.id);
    switch (source.kind) {
    case ControlKind::GroupBox: {
        GtkWidget* frame = gtk_frame_new(nullptr);
        control.label = gtk_label_new_with_mnemonic(ShownText(source.text).c_str());
        gtk_frame_set_label_widget(GTK_FRAME(frame), control.label);
        gtk_frame_set_label_align(GTK_FRAME(frame), 0.03f, 0.5f);
        return frame;
    }
    case ControlKind::Label:
        return MakeLabel(control);
    case ControlKind::Trackbar:
        return MakeTrackbar(control);
    case ControlKind::ComboBox:
        return MakeCombo(control);
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        GtkWidget* button = gtk_button_new_with_mnemonic(ShownText(source.text).c_str());
        g_signal_connect(button, "clicked", G_CALLBACK(ButtonClicked), id);
        return button;
    }
    case ControlKind::CheckBox: {
        GtkWidget* box = gtk_check_button_new_with_mnemonic(ShownText(source.text).c_str());
        if ((source.flags & kMultiLine) != 0) {
            gtk_label_set_line_wrap(GTK_LABEL(gtk_bin_get_child(GTK_BIN(box))), TRUE);
        }
        g_signal_connect(box, "toggled", G_CALLBACK(CheckToggled), id);
        return box;
    }
    }
    return nullptr;
}

// The control an access key moves to: the one right of a static text on its row, else, as the
// system does, the next control in tab order.
GtkWidget* AccessKeyTarget(int index) {
    const ControlTemplate& label = *state.controls[index].source;
    if (label.kind == ControlKind::Label) {
        const Box& l = BoxOf(label);
        for (const Control& other : state.controls) {
            const Box& o = BoxOf(*other.source);
            if ((other.source->flags & kTabStop) != 0 && o.x >= l.x + l.width && o.y <= l.y &&
                o.y + o.height > l.y) {
                return other.widget;
            }
        }
    }
    for (int i = index + 1; i < kControlCount; ++i) {
        if ((state.controls[i].source->flags & kTabStop) != 0) {
            return state.controls[i].widget;
        }
    }
    return nullptr;
}

void ConnectAccessKeys() {
    for (int i = 0; i < kControlCount; ++i) {
        const Control& control = state.controls[i];
        GtkWidget* label = control.source->kind == ControlKind::GroupBox ? control.label
                           : control.source->kind == ControlKind::Label  ? control.widget
                                                                         : nullptr;
        if (label != nullptr && GTK_IS_LABEL(label) && std::strchr(control.source->text, '&')) {
            gtk_label_set_mnemonic_widget(GTK_LABEL(label), AccessKeyTarget(i));
        }
    }
}

// Tab moves through the controls in template order, as on Windows.
void SetTabOrder(GtkWidget* fixed) {
    GList* chain = nullptr;
    for (const Control& control : state.controls) {
        if ((control.source->flags & kTabStop) != 0) {
            chain = g_list_append(chain, control.widget);
        }
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);
}

void BuildDialog() {
    state.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* window = state.window;
    gtk_widget_set_name(window, kDialogName);
    state.layout = ChosenLayout();
    gtk_window_set_title(GTK_WINDOW(window), _(kDialog101.caption));
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    ApplyStyle(window);
    MeasureBaseUnits(window);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, DialogX(kDialog101.width[state.layout]),
                                DialogY(kDialog101.height[state.layout]));
    gtk_container_add(GTK_CONTAINER(window), fixed);
    for (int i = 0; i < kControlCount; ++i) {
        Control& control = state.controls[i];
        control.source = &kControls101[i];
        control.list = ListModel((control.source->flags & kSorted) != 0);
        control.widget = MakeControl(control);
        const ControlTemplate& source = *control.source;
        const Box& box = BoxOf(source);
        // A combo box's template height includes its dropped list; closed it is one line high.
        const int height = source.kind == ControlKind::ComboBox ? -1 : DialogY(box.height);
        gtk_widget_set_size_request(control.widget, DialogX(box.width), height);
        gtk_widget_set_sensitive(control.widget, (source.flags & kDisabled) == 0);
        gtk_fixed_put(GTK_FIXED(fixed), control.widget, DialogX(box.x), DialogY(box.y));
        if (source.kind == ControlKind::DefaultButton) {
            gtk_widget_set_can_default(control.widget, TRUE);
        }
    }
    ConnectAccessKeys();
    SetTabOrder(fixed);
    for (const Control& control : state.controls) {
        if (control.source->kind == ControlKind::DefaultButton) {
            gtk_window_set_default(GTK_WINDOW(window), control.widget);
        }
    }
    g_signal_connect(window, "key-press-event", G_CALLBACK(KeyPressed), nullptr);
    g_signal_connect(window, "delete-event", G_CALLBACK(CloseBox), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(Destroyed), nullptr);
}

bool onWayland = false;
std::string x11DisplayName;  // -display's; empty: $DISPLAY

// GTK natively on the Wayland compositor when asked, else on the X display, which -display may
// have named; a host's window is an X11 one. Opened once: the answer stays.
bool OpenGtk() {
    static int opened = -1;
    if (opened >= 0) {
        return opened == 1;
    }
    if (onWayland) {
        gdk_set_allowed_backends("wayland");
        opened = gtk_init_check(nullptr, nullptr) ? 1 : 0;
        return opened == 1;
    }
    gdk_set_allowed_backends("x11");
    if (x11DisplayName.empty()) {
        opened = gtk_init_check(nullptr, nullptr) ? 1 : 0;
        return opened == 1;
    }
    char program[] = "glyphrain";
    char option[] = "--display";
    char* arguments[] = {program, option, x11DisplayName.data(), nullptr};
    int count = 3;
    char** argv = arguments;
    opened = gtk_init_check(&count, &argv) ? 1 : 0;
    return opened == 1;
}

// The host's window owns the dialog when it names one; otherwise the dialog stands alone.
void SetOwner(std::uint32_t hostWindow) {
    if (hostWindow == 0) {
        return;
    }
    GdkDisplay* display = gtk_widget_get_display(state.window);
    if (!GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    state.owner = gdk_x11_window_foreign_new_for_display(display, hostWindow);
    if (state.owner != nullptr) {
        gdk_window_set_transient_for(gtk_widget_get_window(state.window), state.owner);
    }
}

void Rebuild(GtkScale* scale, const Trackbar& bar, bool bothSides) {
    gtk_scale_clear_marks(scale);
    const std::int32_t step = bar.frequency > 0 ? bar.frequency : 1;
    for (std::int64_t v = bar.minimum; v <= bar.maximum; v += step) {
        gtk_scale_add_mark(scale, static_cast<double>(v), GTK_POS_TOP, nullptr);
        if (bothSides) {
            gtk_scale_add_mark(scale, static_cast<double>(v), GTK_POS_BOTTOM, nullptr);
        }
    }
    // The system always marks both ends.
    if ((bar.maximum - bar.minimum) % step != 0) {
        gtk_scale_add_mark(scale, bar.maximum, GTK_POS_TOP, nullptr);
        if (bothSides) {
            gtk_scale_add_mark(scale, bar.maximum, GTK_POS_BOTTOM, nullptr);
        }
    }
}

}  // namespace

namespace gtk {

void UseWayland() { onWayland = true; }

void UseX11Display(const char* name) { x11DisplayName = name != nullptr ? name : ""; }

bool OpenToolkit() { return OpenGtk(); }

platform::DrawContext ToContext(FrameContext* frame) {
    return platform::DrawContext{reinterpret_cast<std::uintptr_t>(frame)};
}

FrameContext* FrameFromContext(platform::DrawContext context) {
    if (platform::IsNone(context) || context == kSurfaceContext) {
        return nullptr;
    }
    return reinterpret_cast<FrameContext*>(static_cast<std::uintptr_t>(context));
}

bool TakeDialogFailure() {
    const bool failed = state.failed || state.unsaved;
    state.failed = false;
    state.unsaved = false;
    return failed;
}

void RepaintFrame(const FrameContext& frame) {
    if (frame.frame != nullptr) {
        gtk_widget_queue_draw(static_cast<GtkWidget*>(frame.frame));
    }
}

}  // namespace gtk

namespace platform {

void ShowConfigDialog(std::uint32_t hostWindow) {
    if (state.window != nullptr) {
        return;
    }
    if (!OpenGtk()) {
        std::fprintf(stderr, "glyphrain: %s\n",
                     _("cannot open the X display for the settings dialog"));
        state.failed = true;
        return;
    }
    state.ended = false;
    BuildDialog();
    StartConfigDialog(Handle());
    gtk_widget_realize(state.window);
    SetOwner(hostWindow);
    gtk_widget_show_all(state.window);
    // The dialog sets no keyboard focus of its own: Tab then starts at the first control.
    gtk_window_set_focus(GTK_WINDOW(state.window), nullptr);
    while (!state.ended) {
        gtk_main_iteration();
    }
    gtk_widget_destroy(state.window);
    state.window = nullptr;
    if (state.owner != nullptr) {
        g_object_unref(state.owner);
        state.owner = nullptr;
    }
    // Previews still queued find the dialog gone and do nothing.
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
    gdk_display_flush(gdk_display_get_default());
}

void EndConfigDialog(Window dialog) {
    if (dialog == Handle()) {
        state.ended = true;
    }
}

void PostPreviewCommand(Window dialog) {
    if (dialog == Handle() && state.window != nullptr) {
        g_idle_add_full(G_PRIORITY_DEFAULT, PostedPreview, nullptr, nullptr);
    }
}

void EnableControl(Window dialog, std::int32_t controlId, bool enabled) {
    if (GtkWidget* widget = Widget(dialog, controlId)) {
        gtk_widget_set_sensitive(widget, enabled);
    }
}

void SetTrackbarRange(Window dialog, std::int32_t controlId, std::int32_t minimum,
                      std::int32_t maximum) {
    GtkRange* range = Range(dialog, controlId);
    if (range == nullptr || minimum > maximum) {
        return;
    }
    Control* control = Find(controlId);
    control->bar.minimum = minimum;
    control->bar.maximum = maximum;
    const Quiet quiet;
    gtk_range_set_range(range, minimum, maximum);
    // Page keys and clicks beside the thumb move by a fifth of the range, as on Windows.
    const std::int32_t page = (maximum - minimum) / 5;
    gtk_range_set_increments(range, 1, page > 0 ? page : 1);
    Rebuild(GTK_SCALE(range), control->bar, (control->source->flags & kTicksBothSides) != 0);
}

void SetTrackbarTicks(Window dialog, std::int32_t controlId, std::int32_t frequency) {
    GtkRange* range = Range(dialog, controlId);
    if (range == nullptr) {
        return;
    }
    Control* control = Find(controlId);
    control->bar.frequency = frequency;
    Rebuild(GTK_SCALE(range), control->bar, (control->source->flags & kTicksBothSides) != 0);
}

void SetTrackbarPosition(Window dialog, std::int32_t controlId, std::int32_t position) {
    if (GtkRange* range = Range(dialog, controlId)) {
        const Quiet quiet;
        gtk_range_set_value(range, position);
    }
}

std::int32_t TrackbarPosition(Window dialog, std::int32_t controlId) {
    GtkRange* range = Range(dialog, controlId);
    return range != nullptr ? static_cast<std::int32_t>(std::lround(gtk_range_get_value(range)))
                            : 0;
}

void SetCheckBox(Window dialog, std::int32_t controlId, bool checked) {
    GtkWidget* widget = Widget(dialog, controlId);
    if (widget != nullptr && GTK_IS_TOGGLE_BUTTON(widget)) {
        const Quiet quiet;
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), checked);
    }
}

std::uint32_t CheckBoxState(Window dialog, std::int32_t controlId) {
    GtkWidget* widget = Widget(dialog, controlId);
    return widget != nullptr && GTK_IS_TOGGLE_BUTTON(widget) &&
                   gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget))
               ? 1u
               : 0u;
}

void AddListItem(Window dialog, std::int32_t controlId, const char* text) {
    GtkComboBox* combo = Combo(dialog, controlId);
    if (combo == nullptr || text == nullptr) {
        return;
    }
    const std::int32_t at = Find(controlId)->list.Add(text);
    const Quiet quiet;
    gtk_list_store_insert_with_values(Store(combo), nullptr, at, 0, Displayable(text).c_str(), -1);
}

void AddTextItem(Window dialog, std::int32_t controlId, std::int32_t textId) {
    for (const StringTemplate& entry : kStrings101) {
        if (entry.id == textId) {
            AddListItem(dialog, controlId, _(entry.text));
            return;
        }
    }
}

bool ChooseColour(Window dialog, std::int32_t* colour) {
    if (dialog != Handle() || state.window == nullptr) {
        return false;
    }
    // The system's own chooser, with its own title in the user's language.
    GtkWidget* chooser =
        GTK_WIDGET(g_object_new(GTK_TYPE_COLOR_CHOOSER_DIALOG, "transient-for", state.window,
                                "modal", TRUE, "use-alpha", FALSE, nullptr));
    const GdkRGBA start = {(*colour & 0xFF) / 255.0, (*colour >> 8 & 0xFF) / 255.0,
                           (*colour >> 16 & 0xFF) / 255.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &start);
    const bool chosen = gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_OK;
    if (chosen) {
        GdkRGBA picked;
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(chooser), &picked);
        const auto channel = [](double c) {
            return static_cast<std::int32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
        };
        *colour = channel(picked.red) | channel(picked.green) << 8 | channel(picked.blue) << 16;
    }
    gtk_widget_destroy(chooser);
    return chosen;
}

// The reason and the file are on standard error already; the message names the file too.
void ShowFailure(Window dialog, std::int32_t textId) {
    if (dialog != Handle() || state.window == nullptr) {
        return;
    }
    std::string problem;
    if (textId == IDS_SAVE_FAILED) {
        // Told here; the exit status follows from what OK did next. A failure the file's code
        // did not say itself (the key could not be opened) names the file alone.
        problem =
            regfile::TakeSaveFailure() ? regfile::LastSaveProblem() : regfile::SettingsFilePath();
        state.unsaved = true;
    }
    const char* text = "";
    const char* title = "";
    for (const StringTemplate& entry : kStrings101) {
        if (entry.id == textId) {
            text = _(entry.text);
        }
        if (entry.id == IDS_DESCRIPTION) {
            title = _(entry.text);  // the saver's name, as the Windows message has it
        }
    }
    GtkWidget* message = gtk_message_dialog_new(GTK_WINDOW(state.window), GTK_DIALOG_MODAL,
                                                GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text);
    if (textId == IDS_SAVE_FAILED) {
        // What could not be done and why, as standard error says it.
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(message), "%s",
                                                 problem.c_str());
    }
    gtk_window_set_title(GTK_WINDOW(message), title);
    gtk_dialog_run(GTK_DIALOG(message));
    gtk_widget_destroy(message);
}

// As the savers read a display: the desktop's font resolution on X11, the output's scale on
// Wayland.
std::int32_t DialogDisplayDpi(Window dialog) {
    if (dialog != Handle() || state.window == nullptr) {
        return 0;
    }
    GdkDisplay* display = gtk_widget_get_display(state.window);
    if (GDK_IS_X11_DISPLAY(display)) {
        return gtk::DesktopDotsPerInch();
    }
    return 96 * gtk_widget_get_scale_factor(state.window);
}

void DeleteListItem(Window dialog, std::int32_t controlId, std::int32_t index) {
    GtkComboBox* combo = Combo(dialog, controlId);
    GtkTreeIter iter;
    if (combo == nullptr || !Find(controlId)->list.Delete(index) ||
        !gtk_tree_model_iter_nth_child(gtk_combo_box_get_model(combo), &iter, nullptr, index)) {
        return;
    }
    // The edit field keeps its text when the selected item goes.
    GtkEntry* entry = EditField(combo);
    const std::string text = entry != nullptr ? gtk_entry_get_text(entry) : "";
    const Quiet quiet;
    gtk_list_store_remove(Store(combo), &iter);
    if (entry != nullptr && text != gtk_entry_get_text(entry)) {
        gtk_entry_set_text(entry, text.c_str());
    }
}

void SelectListItem(Window dialog, std::int32_t controlId, std::int32_t index) {
    GtkComboBox* combo = Combo(dialog, controlId);
    if (combo == nullptr) {
        return;
    }
    ListModel& list = Find(controlId)->list;
    list.Select(index);
    const bool names = list.Selected() >= 0;
    const Quiet quiet;
    gtk_combo_box_set_active(combo, list.Selected());
    // No selection leaves an empty edit field, as the system's combo box does.
    GtkEntry* entry = EditField(combo);
    if (!names && entry != nullptr) {
        gtk_entry_set_text(entry, "");
    }
}

std::int32_t SelectedListItem(Window dialog, std::int32_t controlId) {
    return Combo(dialog, controlId) != nullptr ? Find(controlId)->list.Selected() : -1;
}

std::int32_t ListItemCount(Window dialog, std::int32_t controlId) {
    return Combo(dialog, controlId) != nullptr ? Find(controlId)->list.Count() : 0;
}

bool ReadListItem(Window dialog, std::int32_t controlId, std::int32_t index, char* out,
                  std::int32_t capacity) {
    return Combo(dialog, controlId) != nullptr && Find(controlId)->list.Read(index, out, capacity);
}

std::int32_t FindListItemPrefix(Window dialog, std::int32_t controlId, const char* prefix) {
    return Combo(dialog, controlId) != nullptr && prefix != nullptr
               ? Find(controlId)->list.FindPrefix(prefix)
               : -1;
}

void ReadEditText(Window dialog, std::int32_t controlId, char* out, std::int32_t capacity) {
    GtkComboBox* combo = Combo(dialog, controlId);
    GtkEntry* entry = combo != nullptr ? EditField(combo) : nullptr;
    CopyCut(entry != nullptr ? gtk_entry_get_text(entry) : "", out, capacity);
}

// The families fontconfig knows, as Pango lists them. A name longer than FontName can hold
// could never be taken, so such a family is not offered.
void FillFontList(Window dialog, std::int32_t controlId) {
    GtkComboBox* combo = Combo(dialog, controlId);
    if (combo == nullptr) {
        return;
    }
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_context_list_families(gtk_widget_get_pango_context(GTK_WIDGET(combo)), &families, &count);
    for (int i = 0; i < count; ++i) {
        const char* name = pango_font_family_get_name(families[i]);
        if (name != nullptr && name[0] != '\0' &&
            CountCharacters(name, static_cast<std::uint32_t>(std::strlen(name))) <=
                static_cast<std::uint32_t>(kFontNameCharacters)) {
            AddListItem(dialog, controlId, name);
        }
    }
    g_free(families);
}

Size PreviewFrameSize(Window dialog) {
    GtkWidget* frame = Widget(dialog, IDC_PREVIEW_FRAME);
    if (frame == nullptr) {
        return {0, 0};
    }
    // The frame's box is fixed by the template, also before the dialog is first shown.
    int width = 0;
    int height = 0;
    gtk_widget_get_size_request(frame, &width, &height);
    return {width, height};
}

DrawContext AcquirePreviewFrameContext(Window dialog) {
    GtkWidget* frame = Widget(dialog, IDC_PREVIEW_FRAME);
    if (frame == nullptr) {
        return DrawContext{};
    }
    state.frameContext = {nullptr, frame};
    return gtk::ToContext(&state.frameContext);
}

void ReleasePreviewFrameContext(Window, DrawContext) {}

}  // namespace platform
