/*
 * Filters the recorded calls by kind, returning copies in their order.
 */
#include "RecordingRenderer.h"

std::vector<RecordingRenderer::Call> RecordingRenderer::only(Op op) const {
  std::vector<Call> out;
  for (const Call& c : calls) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}
