/*
 * Program entry: keeps the memory reserve, then runs the application.
 */
#include "platform/memory_reserve.h"
#include "shell/app/run_app.h"

int main(int argc, char** argv) {
    torlu::platform::keep_memory_reserve();
    return torlu::shell::run_app(argc, argv);
}
