// A GTK module for the tests (GTK_MODULES=/path/to/it): once the settings dialog is on the
// screen, it writes every control's text with the box the template gives it, the room the text
// needs in the dialog's own font and how many of its characters no font has, and for each list
// of the program's own texts the room its widest item needs, one JSON object a line on standard
// output, and ends the program.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Json(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += *p;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += *p;
        }
    }
    return out + "\"";
}

// The label that carries a control's text, or none.
GtkWidget* TextOf(GtkWidget* control) {
    if (GTK_IS_LABEL(control)) {
        return control;
    }
    if (GTK_IS_FRAME(control)) {
        return gtk_frame_get_label_widget(GTK_FRAME(control));
    }
    if (GTK_IS_BUTTON(control)) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(control));
        return child != nullptr && GTK_IS_LABEL(child) ? child : nullptr;
    }
    return nullptr;
}

void Report(GtkWidget* control) {
    GtkWidget* label = TextOf(control);
    if (label == nullptr || gtk_label_get_text(GTK_LABEL(label))[0] == '\0') {
        return;
    }
    int boxWidth = 0;
    int boxHeight = 0;
    gtk_widget_get_size_request(control, &boxWidth, &boxHeight);
    // The text on one line, as the label lays it out in its font.
    PangoLayout* layout =
        gtk_widget_create_pango_layout(label, gtk_label_get_text(GTK_LABEL(label)));
    int extentWidth = 0;
    int extentHeight = 0;
    pango_layout_get_pixel_size(layout, &extentWidth, &extentHeight);
    g_object_unref(layout);
    // What the control needs for it: its natural width, and its height at the box's width. A
    // group box's caption needs its place in the frame besides.
    int needWidth = 0;
    int needHeight = 0;
    if (GTK_IS_FRAME(control)) {
        GtkAllocation frame;
        GtkAllocation caption;
        gtk_widget_get_allocation(control, &frame);
        gtk_widget_get_allocation(label, &caption);
        gtk_widget_get_preferred_width(label, nullptr, &needWidth);
        needWidth += 2 * (caption.x - frame.x);
        gtk_widget_get_preferred_height(label, nullptr, &needHeight);
    } else {
        // Without the box the template gives it: what the control itself asks for.
        gtk_widget_set_size_request(control, -1, -1);
        gtk_widget_get_preferred_width(control, nullptr, &needWidth);
        gtk_widget_get_preferred_height_for_width(control, boxWidth, nullptr, &needHeight);
        gtk_widget_set_size_request(control, boxWidth, boxHeight);
    }
    // Characters no installed font has are drawn as empty boxes.
    const int missing =
        pango_layout_get_unknown_glyphs_count(gtk_label_get_layout(GTK_LABEL(label)));
    std::printf(
        "{\"kind\": %s, \"text\": %s, \"mnemonic\": %s, \"box\": [%d, %d], \"need\": [%d, %d], "
        "\"extent\": [%d, %d], \"scale\": %d, \"missing\": %d}\n",
        Json(G_OBJECT_TYPE_NAME(control)).c_str(),
        Json(gtk_label_get_text(GTK_LABEL(label))).c_str(),
        Json(gtk_label_get_label(GTK_LABEL(label))).c_str(), boxWidth, boxHeight, needWidth,
        needHeight, extentWidth, extentHeight, gtk_widget_get_scale_factor(control), missing);
}

// A list of the program's texts (named so by the dialog): the room its widest item needs, as
// the combo box asks for it without the box the template gives it.
void ReportItems(GtkWidget* control) {
    if (!GTK_IS_COMBO_BOX(control) ||
        g_strcmp0(gtk_widget_get_name(control), "glyphrain-texts") != 0) {
        return;
    }
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(control));
    std::string widest;
    int widestWidth = -1;
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        PangoLayout* layout = gtk_widget_create_pango_layout(control, text);
        int width = 0;
        pango_layout_get_pixel_size(layout, &width, nullptr);
        g_object_unref(layout);
        if (width > widestWidth) {
            widestWidth = width;
            widest = text != nullptr ? text : "";
        }
        g_free(text);
    }
    int boxWidth = 0;
    int boxHeight = 0;
    gtk_widget_get_size_request(control, &boxWidth, &boxHeight);
    int needWidth = 0;
    gtk_widget_set_size_request(control, -1, -1);
    gtk_widget_get_preferred_width(control, nullptr, &needWidth);
    gtk_widget_set_size_request(control, boxWidth, boxHeight);
    std::printf(
        "{\"item\": true, \"kind\": \"GtkComboBox\", \"text\": %s, \"box\": [%d, %d], "
        "\"need\": [%d, %d], \"missing\": 0}\n",
        Json(widest.c_str()).c_str(), boxWidth, boxHeight, needWidth, boxHeight);
}

gboolean Inspect(gpointer) {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* w = windows; w != nullptr; w = w->next) {
        GtkWidget* window = GTK_WIDGET(w->data);
        if (g_strcmp0(gtk_widget_get_name(window), "glyphrain-config") == 0 &&
            gtk_widget_get_mapped(window)) {
            dialog = window;
        }
    }
    g_list_free(windows);
    if (dialog == nullptr) {
        return G_SOURCE_CONTINUE;
    }
    std::printf("{\"caption\": %s}\n", Json(gtk_window_get_title(GTK_WINDOW(dialog))).c_str());
    GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(dialog));
    GList* controls = gtk_container_get_children(GTK_CONTAINER(fixed));
    for (GList* c = controls; c != nullptr; c = c->next) {
        Report(GTK_WIDGET(c->data));
        ReportItems(GTK_WIDGET(c->data));
    }
    g_list_free(controls);
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
    g_timeout_add(300, Inspect, nullptr);
}
