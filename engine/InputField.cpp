/*
 * Keeps the committed text of an entry apart from the IME's composition and shows the two joined.
 * Typed text is edited on a copy and then goes through Set, as do the public setters, so the
 * limit, the display and the change event are handled in one place. Focus itself is held by the
 * event system.
 */
#include "engine/InputField.h"

#include "engine/EventSystem.h"
#include "engine/Text.h"

namespace engine {

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): the bytes C3 A9 count as one.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xc0) != 0x80) {
            ++n;
        }
    }
    return n;
}

// Removes bytes from the end up to and including a lead byte, so no partial character stays
// behind; an empty string is left alone.
void PopCodePoint(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xc0) != 0x80) {
            break;
        }
    }
}

} // namespace

void InputField::SetText(std::string text) {
    Set(std::move(text), true);
}

void InputField::SetTextWithoutNotify(std::string text) {
    Set(std::move(text), false);
}

void InputField::Set(std::string text, bool notify) {
    if (characterLimit > 0) {
        std::string cut;
        std::size_t n = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            // Only lead bytes count. With a limit of 2, "aéb" stops at "b" and keeps "aé", three
            // bytes.
            if ((c & 0xc0) != 0x80 && ++n > static_cast<std::size_t>(characterLimit)) {
                break;
            }
            cut += text[i];
        }
        text = std::move(cut);
    }
    // Unchanged text raises no event, which also ends the recursion when a listener sets the same
    // text again.
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    Show();
    if (notify) {
        onValueChanged.Invoke(text_);
    }
}

void InputField::Show() {
    if (textComponent) {
        textComponent->text = text_ + composition_;
    }
}

bool InputField::isFocused() const {
    return EventSystem::focused() == this;
}

void InputField::ActivateInputField() {
    if (IsInteractable()) {
        EventSystem::SetFocus(this);
    }
}

void InputField::DeactivateInputField() {
    // Without this test a field that is not focused would take the focus from another one.
    if (isFocused()) {
        EventSystem::SetFocus(nullptr);
    }
}

void InputField::Compose(const std::string& composing) {
    if (composing == composition_) {
        return;
    }
    composition_ = composing;
    Show();
}

void InputField::Type(const std::string& typed) {
    Compose({}); // typed text is what the IME composed, committed
    std::string next = text_;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        char c = typed[i];
        if (c == '\b') {
            PopCodePoint(next);
        } else if (c == '\n' || c == '\r') {
            // The text is stored before focus is given up; whatever follows the line end is
            // dropped.
            SetText(next);
            DeactivateInputField();
            return;
        } else {
            // The limit is tested at lead bytes only, so continuation bytes of an accepted
            // character always pass.
            if (characterLimit > 0 && (static_cast<unsigned char>(c) & 0xc0) != 0x80 &&
                CodePoints(next) >= static_cast<std::size_t>(characterLimit)) {
                // Skip this character with its continuation bytes.
                while (i + 1 < typed.size() && (static_cast<unsigned char>(typed[i + 1]) & 0xc0) == 0x80) {
                    ++i;
                }
                continue;
            }
            next += c;
        }
    }
    SetText(next);
}

void InputField::OnPointer(const PointerEvent& event) {
    if (event.kind == PointerKind::Click) {
        ActivateInputField();
    }
}

void InputField::OnDisable() {
    DeactivateInputField();
}

} // namespace engine
