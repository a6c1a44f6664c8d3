#pragma once

namespace torlu::shell {

// Whether a window's page has had the keyboard focus during the window's current showing, as the
// page's own word on its focus tells it. That word comes in one line with the page's calls, so a
// call is judged by what the page had heard when it made it.
//
// A window hidden while its page holds the focus tells its page so, and the page may answer
// after the window was shown again: its word on losing a focus it held before the showing undoes
// that focus, while losing one it got during the showing leaves the showing's focus had.
class ShowingFocus {
  public:
    // The shell showed the window (again).
    void shown();
    // The page's word: it got, or lost, the focus.
    void page_focused();
    void page_blurred();

    bool had_focus() const { return had_focus_; }

  private:
    bool page_has_focus_ = false;
    // The page held the focus as the window was shown, and has said nothing of it since.
    bool carried_ = false;
    bool had_focus_ = false;
};

}  // namespace torlu::shell
