// Entry points the Java side calls by name.
//
// `JNI_OnLoad` runs when the library is loaded: it hands the virtual machine
// to the Java bridge, then to the analytics SDK's native part, and answers JNI
// version 1.4. The other entries the Java side calls by name (the renderer's
// surface creation) belong to the game and are declared next to the game's
// entry functions, over these same types. The JNI types come from <jni.h>
// where the platform has it (the device build); elsewhere they are opaque
// stand-ins, so the desktop host calls the same entries.
#pragma once

#include <functional>

#if __has_include(<jni.h>)
#include <jni.h>
#else
extern "C" {
struct PlatJavaVM;
typedef struct PlatJavaVM JavaVM;
struct PlatJNIEnv;
typedef struct PlatJNIEnv JNIEnv;
struct PlatJObject;
typedef struct PlatJObject* jobject;
typedef int jint;
}
#ifndef JNI_VERSION_1_4
#define JNI_VERSION_1_4 0x00010004
#endif
#ifndef JNIEXPORT
#define JNIEXPORT __attribute__((visibility("default")))
#endif
#ifndef JNICALL
#define JNICALL
#endif
#endif

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace plat {

// Where `JNI_OnLoad` hands the machine after the bridge (the analytics SDK's
// native part installs its receiver here). Null removes the receiver.
void setAnalyticsVmReceiver(std::function<void(void* vm)> receiver);

}  // namespace plat
