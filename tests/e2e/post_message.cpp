// Posts one window message to every top-level window of the saver's class and title, as the
// system sends a display's changes to every such window. Prints how many windows it reached.
// Usage: post_message MESSAGE WPARAM [LPARAM], each a decimal number.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Post {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int reached;
};

BOOL CALLBACK PostToSaver(HWND window, LPARAM data) {
    auto* post = reinterpret_cast<Post*>(data);
    char name[32] = {};
    char title[32] = {};
    GetClassNameA(window, name, sizeof name);
    GetWindowTextA(window, title, sizeof title);
    if (lstrcmpA(name, "Glyphrain Viewer") == 0 && lstrcmpA(title, "Glyphrain Viewer") == 0 &&
        PostMessageA(window, post->message, post->wParam, post->lParam)) {
        ++post->reached;
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: post_message MESSAGE WPARAM [LPARAM]\n");
        return 2;
    }
    Post post{static_cast<UINT>(std::strtoul(argv[1], nullptr, 10)),
              static_cast<WPARAM>(std::strtoull(argv[2], nullptr, 10)),
              static_cast<LPARAM>(argc > 3 ? std::strtoll(argv[3], nullptr, 10) : 0), 0};
    EnumWindows(PostToSaver, reinterpret_cast<LPARAM>(&post));
    std::printf("%d\n", post.reached);
    return post.reached > 0 ? 0 : 1;
}
