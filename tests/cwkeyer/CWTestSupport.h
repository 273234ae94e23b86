#pragma once
// Shared pieces of the keying server's tests: a line that records its timed
// edges, and the marks and gaps read from such edges.

#include "cwkeyer/CWLine.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

struct TCWEdge {
  bool On;
  std::chrono::steady_clock::time_point Time;
};

class TRecordingCWLine : public TCWLine {
public:
  std::vector<TCWEdge> Edges() const
  {
    const std::lock_guard<std::mutex> hold(FLock);
    return FEdges;
  }
  // The edges so far, read without the lock, so that a poller never holds
  // up a keying thread of higher priority.
  size_t EdgeCount() const { return FCount.load(); }
  int OnCount() const
  {
    int count = 0;
    for (const TCWEdge& edge : Edges()) {
      count += edge.On ? 1 : 0;
    }
    return count;
  }
  bool LastOn() const
  {
    const std::vector<TCWEdge> edges = Edges();
    return !edges.empty() && edges.back().On;
  }

protected:
  bool SetLine(bool On) override
  {
    const std::lock_guard<std::mutex> hold(FLock);
    FEdges.push_back({On, std::chrono::steady_clock::now()});
    FCount = FEdges.size();
    return true;
  }

private:
  mutable std::mutex FLock;
  std::vector<TCWEdge> FEdges;
  std::atomic<size_t> FCount{0};
};

// The keyed signal read from edges: the length of each mark (key down) and
// of each gap between marks, in milliseconds. Repeated off edges count once.
struct TCWSignal {
  std::vector<double> Marks;
  std::vector<double> Gaps;

  // Marks as "." and "-": a mark up to DashFrom ms is a dot.
  QByteArray Elements(double DashFrom) const
  {
    QByteArray text;
    for (const double mark : Marks) {
      text += mark < DashFrom ? '.' : '-';
    }
    return text;
  }
};

inline TCWSignal ReadSignal(const std::vector<TCWEdge>& Edges)
{
  TCWSignal signal;
  bool on = false;
  std::chrono::steady_clock::time_point since{};
  std::chrono::steady_clock::time_point lastOff{};
  for (const TCWEdge& edge : Edges) {
    if (edge.On == on) {
      continue;
    }
    const auto ms = [](auto From, auto To) { return std::chrono::duration<double, std::milli>(To - From).count(); };
    if (edge.On) {
      if (!signal.Marks.empty()) {
        signal.Gaps.push_back(ms(lastOff, edge.Time));
      }
      since = edge.Time;
    } else {
      signal.Marks.push_back(ms(since, edge.Time));
      lastOff = edge.Time;
    }
    on = edge.On;
  }
  return signal;
}
