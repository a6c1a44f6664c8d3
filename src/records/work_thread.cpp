#include "records/work_thread.h"

namespace torlu {

WorkThread clone_work_thread(const WorkThread& thread) {
    return thread;
}

}  // namespace torlu
