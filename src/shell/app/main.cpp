#include "shell/app/run_app.h"

int main(int argc, char** argv) {
    return torlu::shell::run_app(argc, argv);
}
