// What may veto a text field's work: attaching to and detaching from the
// keyboard, inserting and deleting text, and drawing. Each returns true to
// veto. The field passed is the text field node itself.
#pragma once

#include <string>

namespace eng {

class Node;
class TextInputClient;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(Node* /*field*/) { return false; }
    virtual bool onTextFieldDetachWithIME(Node* /*field*/) { return false; }
    virtual bool onTextFieldInsertText(Node* /*field*/, const char* /*text*/, int /*length*/) { return false; }
    virtual bool onTextFieldDeleteBackward(Node* /*field*/, const char* /*deleted*/, int /*length*/) { return false; }
    virtual bool onDraw(Node* /*field*/) { return false; }
};

namespace textfield {

// UTF-8 characters of `text` (the bytes that are not continuation bytes).
int utf8Chars(const char* text, int length);
// Display columns: 1 per single-byte character, 2 per multi-byte one.
int wideCount(const char* text, int length);
// The byte at which the last character of `text` starts: steps back over
// continuation bytes, never before 0; when every byte is a continuation byte
// only the last one counts as the character.
int lastCharStart(const char* text, int length);
// Whether typing `text` onto `content` stays within `limit` (characters when
// `characters`, display columns otherwise); a limit of 0 or less is none.
bool withinInputLimit(const std::string& content, const char* text, int length, int limit, bool characters);
// The keyboard of the running stage: open with a kind (1 numeric, anything
// else the default keyboard) or close. Nothing without a stage.
void openKeyboard(int kind);
void closeKeyboard();
// Registers `client` with the running stage's text-input router when it is
// registered nowhere; false without a stage.
bool registerWithStage(TextInputClient& client);
// Runs a script text through the stage's interpreter.
void runScript(const char* source);

}  // namespace textfield

}  // namespace eng
