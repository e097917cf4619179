#pragma once

#include <QString>

#include <vector>

// Descriptors set aside for the end of a piece of work: a program whose
// descriptors run out (its limit lowered, or the system's table full) lets
// these go, and can then still write what ends the work (its log's last
// lines, its record), instead of failing at every step of it.
class DescriptorReserve
{
  public:
    // Enough to replace a small file and open one database beside it.
    static constexpr int Size = 4;

    DescriptorReserve() = default;
    ~DescriptorReserve();
    DescriptorReserve(const DescriptorReserve &) = delete;
    DescriptorReserve &operator=(const DescriptorReserve &) = delete;

    // Sets aside up to Size descriptors (as many as can be had).
    void hold();
    // Lets them go.
    void release();
    // Whether the program can still open a file beside those set aside; one
    // cheap call, for a check before each step. When it cannot, why (the
    // system's words) is in `reason`.
    bool spareLeft(QString *reason = nullptr) const;

  private:
    std::vector<int> m_fds;
};
