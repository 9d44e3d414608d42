#pragma once

#include "engine/Event.h"
#include "engine/Selectable.h"

#include <string>

namespace engine {

class Text;

// A one-line text entry. A click focuses it; while focused it takes the
// frame's typed text ("\b" deletes the last character, "\n" ends the entry).
// Focus moves away when the pointer goes down elsewhere. textComponent, when
// set, shows the text (a renderer draws that Text), followed by what the IME
// is composing: shown only, never part of text(); typed text (the IME's
// commit), an empty composition and the loss of focus end it.
class InputField : public Selectable {
public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    // Characters (not bytes); 0: no limit.
    int characterLimit = 0;
    Text* textComponent = nullptr;

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    bool isFocused() const;
    void ActivateInputField();
    void DeactivateInputField();

    // Typed text for the focused field (the event system calls it).
    void Type(const std::string& typed);
    // The IME's composition for the focused field ("": none; the event system calls it).
    void Compose(const std::string& composing);
    const std::string& composition() const { return composition_; }

    bool Handles(PointerKind kind) const override { return kind == PointerKind::Click; }
    void OnPointer(const PointerEvent& event) override;

protected:
    void OnDisable() override;

private:
    void Set(std::string text, bool notify);
    void Show();
    std::string text_;
    std::string composition_;
};

} // namespace engine
