#include "in_process_judging.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "run.h"
#include "tables.h"
#include "verdicts.h"

namespace {

std::mutex one_at_a_time;
std::jmp_buf run_ended;
judgement last;
judgement_extra also = nullptr;
void* also_context = nullptr;

// The marks as a new process finds them; the other tables are written
// before they are read. Only what the last run may have written is written
// again: a page that a child shares since its fork is written no more than
// it must be, and a short line costs little. The last run marked positions
// up to its goal, and beyond it only where an instance listed one there.
void clear_marks()
{
    const std::int32_t n = progress.n;
    const std::int32_t end = n >= 0 ? n + 2 : 0;
    std::memset(mark_table, 0, sizeof(std::int32_t) * static_cast<std::size_t>(end));
    std::int32_t beyond = 0;
    for (std::int32_t position = end; position < MAX_POSITIONS; ++position) {
        beyond |= mark_table[position];
    }
    if (beyond != 0) {
        std::memset(mark_table + end, 0,
                    sizeof(std::int32_t) * static_cast<std::size_t>(MAX_POSITIONS - end));
    }
}

// A file in memory that holds bytes, read through its /proc/self/fd path;
// closed when it goes.
struct memory_file {
    int fd = -1;
    std::string path;
    int error = 0;  // why it could not be made whole, or 0

    explicit memory_file(const std::string& bytes)
        : fd(memfd_create("kav", MFD_CLOEXEC)), path("/proc/self/fd/" + std::to_string(fd))
    {
        error = fd < 0 ? errno : 0;
        for (std::size_t at = 0; fd >= 0 && at < bytes.size();) {
            const ssize_t wrote = write(fd, bytes.data() + at, bytes.size() - at);
            if (wrote <= 0) {
                error = wrote < 0 ? errno : ENOSPC;
                break;
            }
            at += static_cast<std::size_t>(wrote);
        }
    }
    ~memory_file()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    memory_file(const memory_file&) = delete;
    memory_file& operator=(const memory_file&) = delete;
};

// The errno of the judge's own failure behind a verdict that a file given
// to it cannot be opened or read: this process had no descriptor or memory
// left, which says nothing of the file. 0 for any other verdict or reason.
int own_failure(const verdict& judged)
{
    const input_file* file = judged.text == &MISSING_INPUT    ? progress.instance
                             : judged.text == &MISSING_OUTPUT ? progress.answer
                                                              : nullptr;
    const int error = file != nullptr ? file->source.system_error : 0;
    return error == EMFILE || error == ENFILE || error == ENOMEM ? error : 0;
}

// A judgement that is none: the judge could not do its part.
judgement not_judged(int error)
{
    judgement failed;
    failed.judge_error = error;
    return failed;
}

}  // namespace

// This process's way out of a run: the verdict and its explanations, taken
// while the answer file is still open, then back to judge_in_process.
void end_run(const verdict& judged)
{
    last.judge_error = own_failure(judged);
    last.kind = judged.kind;
    last.text = judged.text;
    std::memcpy(last.line, judged.line, sizeof last.line);
    const rejection_facts facts = facts_of(judged);
    last.brief = explain_briefly(facts);
    last.full = explain(facts, reader::jury, true, false);
    if (also != nullptr) {
        also(judged, facts, also_context);
    }
    std::longjmp(run_ended, 1);
}

judgement judge_in_process(const char* instance_path, const char* answer_path,
                           judgement_extra extra, void* context, const judging_flags& flags)
{
    const std::lock_guard<std::mutex> hold(one_at_a_time);
    also = extra;
    also_context = context;
    clear_marks();
    if (setjmp(run_ended) == 0) {
        run_checker(instance_path, answer_path, flags.reject_trailing_output);
    }
    close_run_files();
    return last;
}

judgement judge_in_process(const std::string& instance, const char* answer_path,
                           const judging_flags& flags)
{
    const memory_file copy(instance);
    if (copy.error != 0) {
        return not_judged(copy.error);
    }
    return judge_in_process(copy.path.c_str(), answer_path, nullptr, nullptr, flags);
}

judgement judge_in_process(const std::string& instance, const std::string& answer)
{
    const memory_file instance_copy(instance);
    const memory_file answer_copy(answer);
    if (instance_copy.error != 0 || answer_copy.error != 0) {
        return not_judged(instance_copy.error != 0 ? instance_copy.error : answer_copy.error);
    }
    return judge_in_process(instance_copy.path.c_str(), answer_copy.path.c_str());
}
