// glyphrain-settings, the settings dialog: started by the front door (glyphrain) for -settings
// and the Windows switches that open the dialog, with the same arguments. The core's start-up and
// dispatch as in the saver, with the GTK dialog behind the seam.
#include <libintl.h>

#include <cstdlib>

#include "app/entry.h"
#include "config/overrides.h"
#include "platform/gtk/gtk_dialog.h"
#include "platform/unix/front_door.h"
#include "platform/unix/linux_options.h"
#include "platform/unix/pango_text_canvas.h"
#include "platform/unix/regfile_registry.h"
#include "platform/unix/translation.h"

int main(int argc, char** argv) {
    unixshared::UseCatalogues();
    bind_textdomain_codeset("glyphrain", "UTF-8");  // widgets take UTF-8 in any locale
    unixshared::LaunchPlan plan;
    int answer = 0;
    if (unixshared::ReadCommandLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), &plan,
                                    &answer)) {
        return answer;
    }
    settingOverrides = plan.overrides;
    unixshared::SetDotsPerInchSource(gtk::DesktopDotsPerInch);
    // On a Wayland desktop the dialog is a native window there; otherwise the display is the
    // one -display names, and without one the dialog says so itself.
    if (unixshared::DialogOnWayland(plan)) {
        gtk::UseWayland();
    } else {
        gtk::UseX11Display(plan.displayName.c_str());
    }
    // Whatever else the arguments ask for, this executable only opens the dialog.
    const char* commandLine =
        unixshared::OpensDialog(plan) && plan.mode == unixshared::LaunchMode::Windows
            ? plan.windowsCommandLine.c_str()
            : "/c";
    std::int32_t code = SaverMain(static_cast<platform::Module>(1), commandLine);
    // The core reports no failure of the dialog or its save; the backends remember them.
    if (gtk::TakeDialogFailure() || regfile::TakeSaveFailure()) {
        code = 1;
    }
    return code;
}
