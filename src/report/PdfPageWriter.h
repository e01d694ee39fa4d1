#pragma once

#include "DisplayList.h"
#include "PdfFile.h"
#include "PdfFonts.h"
#include "PdfPageEncoder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace report {

// Encodes, compresses and writes pages in the order they are handed over, on its own thread.
// Stopped and joined by its destructor, whatever happened.
class PdfPageWriter
{
public:
    PdfPageWriter(PdfFile &file, const PdfFonts &fonts, double paperHeightMm)
        : m_file(file), m_fonts(fonts), m_encoder(paperHeightMm), m_thread([this] { run(); })
    {}
    ~PdfPageWriter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Waits while too many pages are queued; false when the wait ended after `wait` without
    // room, so the caller can report progress and try again.
    bool add(const Page &page, std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        if (!m_done.wait_for(lock, wait, [this] { return m_queue.size() < 16 || m_error; }))
            return false;
        rethrow();
        m_queue.push_back(page);
        m_wake.notify_all();
        return true;
    }
    // Waits until every page handed over is written, or for at most `wait`.
    bool drain(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        const bool empty =
            m_done.wait_for(lock, wait, [this] { return (m_queue.empty() && !m_busy) || m_error; });
        rethrow();
        return empty;
    }
    int written() const { return m_written.load(); }
    const std::vector<int> &pageObjects() const { return m_pageObjects; } // after drain()

private:
    void rethrow()
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            const Page page = m_queue.front();
            m_queue.pop_front();
            m_busy = true;
            lock.unlock();
            std::exception_ptr error;
            try {
                writePage(page);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            m_busy = false;
            if (error)
                m_error = error;
            m_done.notify_all();
            if (m_error)
                return;
        }
    }
    void writePage(const Page &page)
    {
        const int content = m_file.stream(m_encoder.encode(page, m_fonts.uses()));
        m_pageObjects.push_back(
            m_file.object("<< /Type /Page /Parent 2 0 R /Resources 3 0 R /Contents " +
                          std::to_string(content) + " 0 R >>"));
        ++m_written;
    }

    PdfFile &m_file;
    const PdfFonts &m_fonts;
    PdfPageEncoder m_encoder;
    std::mutex m_mutex;
    std::condition_variable m_wake; // pages to write, or stop
    std::condition_variable m_done; // a page written, or failed
    std::deque<Page> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    std::atomic<int> m_written{0};
    std::vector<int> m_pageObjects;
    std::thread m_thread; // last: starts once the rest is in place
};

} // namespace report
