#pragma once

#include <functional>

// Counts how deep an object is inside event loops that it runs itself, so
// that whoever owns it releases it only when none of them is on the stack.
class WaitDepth
{
  public:
    explicit WaitDepth(std::function<void()> onLeftLast = {})
        : m_onLeftLast(std::move(onLeftLast))
    {}

    bool inWait() const { return m_depth > 0; }

    // Marks one wait for the life of the guard.
    class Scope
    {
      public:
        explicit Scope(WaitDepth &depth)
            : m_depth(depth)
        {
            ++m_depth.m_depth;
        }
        ~Scope()
        {
            if (--m_depth.m_depth == 0 && m_depth.m_onLeftLast)
                m_depth.m_onLeftLast();
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

      private:
        WaitDepth &m_depth;
    };

  private:
    int m_depth = 0;
    std::function<void()> m_onLeftLast;
};
