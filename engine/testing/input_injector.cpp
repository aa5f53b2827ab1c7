/*
 * Gives tests short calls that pass straight to the InputEntry of the engine's stage. Both
 * injectors hold just a reference to it, so the entry must outlive them.
 */
#include "engine/testing/input_injector.h"

#include "engine/stage/engine.h"

namespace eng::testing {

TouchInjector::TouchInjector(Engine& engine) : m_entry(engine.stage().inputEntry()) {}

bool TouchInjector::begin(int id, float x, float y) { return m_entry.touch(TouchPhase::BEGAN, id, x, y); }
bool TouchInjector::move(int id, float x, float y) { return m_entry.touch(TouchPhase::MOVED, id, x, y); }
bool TouchInjector::end(int id, float x, float y) { return m_entry.touch(TouchPhase::ENDED, id, x, y); }
bool TouchInjector::cancel(int id, float x, float y) { return m_entry.touch(TouchPhase::CANCELLED, id, x, y); }

// Drops both results, so a test that must know whether the filter took the touch calls begin and
// end itself.
void TouchInjector::tap(int id, float x, float y) {
    begin(id, x, y);
    end(id, x, y);
}

TextInputInjector::TextInputInjector(Engine& engine) : m_entry(engine.stage().inputEntry()) {}

// The same info goes with both notices.
void TextInputInjector::showKeyboard(const KeyboardInfo& info) {
    m_entry.keyboardWillShow(info);
    m_entry.keyboardDidShow(info);
}

void TextInputInjector::hideKeyboard(const KeyboardInfo& info) {
    m_entry.keyboardWillHide(info);
    m_entry.keyboardDidHide(info);
}

}  // namespace eng::testing
