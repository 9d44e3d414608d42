#pragma once

#include "engine/GameObject.h"
#include "engine/Weak.h"
#include "shell/THelper.h"

// The one instance of a scene's controller T (a component of the scene object
// T::kObject_Name): found by name when not cached, forgotten when destroyed.
template <class T> class TScene_Singleton {
public:
    static T* Instance() {
        if (!FInstance)
            FInstance = THelper::Get_Component<T>(T::kObject_Name, false);
        return FInstance.get();
    }
    static bool Is_Active() {
        T* controller = Instance();
        return controller && controller->gameObject()->activeInHierarchy();
    }
    // Deactivates the controller's object when there is one.
    static void Off() {
        if (T* controller = Instance())
            controller->gameObject()->SetActive(false);
    }

protected:
    static void Remember(T* self) { FInstance = self; }
    static void Forget(T* self) {
        if (FInstance.get() == self)
            FInstance.reset();
    }

private:
    static inline engine::Weak<T> FInstance;
};
