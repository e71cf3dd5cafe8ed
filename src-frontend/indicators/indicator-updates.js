// New parameters for a registered indicator: stored in its record and reported to the
// controller, which answers with the recomputed series.
import { indicatorsMetadata } from '../core/registries.js';
import { emitToBackend } from '../core/host.js';

export function updateIndicator(indicatorId, params) {
  if (indicatorId == null || params == null) return;
  const record = indicatorsMetadata[indicatorId];
  if (!record) return;
  record.params = params;
  emitToBackend('update_indicator', {
    indicator: indicatorId,
    ind_type: record.indType,
    owner_id: record.ownerId,
    params,
  });
}
