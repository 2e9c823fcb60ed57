#pragma once
// The one seam for everything modal. Questions, notices and the standard
// error box all go through Dialogs: the windows show real message boxes,
// tests script the answers and read the texts.
//
// Texts are UTF-8. A "\r" inside a text is a line break (the message tables
// keep the line breaks that way); the box that shows the text turns it into
// a real line break.

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace velt {

enum class Answer { Yes, No, Cancel };

class Dialogs {
public:
  virtual ~Dialogs() = default;
  // Confirmation with the buttons Yes and No; Yes is the default button.
  virtual bool AskYesNo(const std::string& text) = 0;
  // Confirmation with Yes, No and Cancel; Esc answers Cancel.
  virtual Answer AskYesNoCancel(const std::string& text) = 0;
  // Information box with an OK button.
  virtual void Inform(const std::string& text) = 0;
  // Plain message box (no icon) with an OK button.
  virtual void Message(const std::string& text) = 0;
  // The application's standard error box.
  virtual void ShowError(const std::string& text) = 0;
};

// Runs the body of a window's handler: an error that leaves it is shown in
// the standard error box, and the program goes on.
template <typename Body>
void Guarded(Dialogs& dialogs, Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    dialogs.ShowError(e.what());
  }
}

// Dialogs for tests: answers come from a script, every text is recorded.
// A question that finds no scripted answer fails the test loudly.
class ScriptedDialogs final : public Dialogs {
public:
  struct Entry {
    std::string kind;  // "yesno", "yesnocancel", "inform", "message", "error"
    std::string text;
  };

  void Script(Answer a) { answers_.push_back(a); }
  void Script(std::initializer_list<Answer> as) { answers_.insert(answers_.end(), as); }

  bool AskYesNo(const std::string& text) override {
    log_.push_back({"yesno", text});
    Answer a = Next(text);
    if (a == Answer::Cancel) throw std::logic_error("Cancel scripted for a Yes/No question: " + text);
    return a == Answer::Yes;
  }
  Answer AskYesNoCancel(const std::string& text) override {
    log_.push_back({"yesnocancel", text});
    return Next(text);
  }
  void Inform(const std::string& text) override { log_.push_back({"inform", text}); }
  void Message(const std::string& text) override { log_.push_back({"message", text}); }
  void ShowError(const std::string& text) override { log_.push_back({"error", text}); }

  const std::vector<Entry>& Log() const { return log_; }
  size_t PendingAnswers() const { return answers_.size(); }
  void Clear() { log_.clear(); answers_.clear(); }

private:
  Answer Next(const std::string& text) {
    if (answers_.empty()) throw std::logic_error("No scripted answer for the question: " + text);
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
  }

  std::deque<Answer> answers_;
  std::vector<Entry> log_;
};

}  // namespace velt
