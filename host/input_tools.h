// The host's input and record tools.
//
// TouchScript: scripted touches from a file, one a line ("#" starts a
// comment):
//   FRAME begin|move|end|cancel ID X Y   a touch phase before frame FRAME
//   FRAME background|foreground          the application is paused / resumed
// X and Y are view pixels (origin at the top left). Everything goes through
// the stage's input entry, as a device's touches do.
//
// TypeScript: scripted typing from a file, one a line (a line starting with
// "#" is a comment):
//   FRAME text UTF-8...   the rest of the line, after one space, is typed
//   FRAME backspace       delete-backward
//   FRAME enter           a line break is typed
// Everything goes through the stage's input entry, as a keyboard's text
// does; nothing typed is written anywhere.
//
// Capture: a record of the run, one line per thing seen, "FRAME<TAB>KIND<TAB>
// text", KIND one of BOX, LOG, EVENT, CALL, TOUCH, JAVA, AUDIO, KEY (a back
// or menu key and how many handlers it reached) and APP (the window's
// background, foreground, new size and close, the director's end and the
// application's destruction). Texts marked
// secret are replaced by "***"; tabs and line breaks inside a text are
// written as "\t" and "\n".
//
// TouchLayer: a host-only layer in front of every handler: it takes and
// swallows each touch, writes a TOUCH line per phase and draws a 16x16
// marker at the followed touch.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/scene.h"

namespace eng {
class InputEntry;
}

class TouchScript {
public:
    bool load(const std::string& text, std::string& error);
    // Before frame `frame`: that frame's lines, in file order.
    void frameBoundary(long frame, eng::InputEntry& input);

private:
    struct Line {
        long frame = 0;
        std::string what;
        int id = 0;
        float x = 0, y = 0;
    };
    std::vector<Line> m_lines;
};

class TypeScript {
public:
    bool load(const std::string& text, std::string& error);
    // Before frame `frame`: that frame's lines, in file order.
    void frameBoundary(long frame, eng::InputEntry& input);

private:
    struct Line {
        long frame = 0;
        std::string what;
        std::string text;
    };
    std::vector<Line> m_lines;
};

class Capture {
public:
    ~Capture();
    bool open(const std::string& path);
    bool isOpen() const { return m_file != nullptr; }
    void setFrame(long frame) { m_frame = frame; }
    // Nothing more is written (after the box that stops the run).
    void close();
    void write(const char* kind, const std::string& text);
    // Two fields, one tab between them (a box's title and text).
    void write(const char* kind, const std::string& first, const std::string& second);

private:
    std::FILE* m_file = nullptr;
    long m_frame = 0;
};

class TouchLayer : public eng::Layer {
public:
    static TouchLayer* create(Capture* capture);
    void registerWithRouter() override;
    bool touchBegan(eng::Touch& touch) override;
    void touchMoved(eng::Touch& touch) override;
    void touchEnded(eng::Touch& touch) override;
    void touchCancelled(eng::Touch& touch) override;
    void draw() override;

private:
    explicit TouchLayer(Capture* capture) : m_capture(capture) {}
    void note(const char* phase, const eng::Touch& touch);
    void moveMarker(bool down, const eng::Point& at);

    Capture* m_capture;
    bool m_down = false;
    eng::Point m_at;
};
