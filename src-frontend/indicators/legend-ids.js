// Element ids of the legend, built from a chart id and a series or indicator id.
export const entryId = (chartId, seriesId) => `${chartId}-legend-item-${seriesId}`;
export const valueId = (chartId, seriesId) => `${chartId}-legend-val-${seriesId}`;
export const nameId = (chartId, seriesId) => `${chartId}-legend-name-${seriesId}`;
export const statusId = (chartId, seriesId) => `${chartId}-status-${seriesId}`;
export const groupId = (chartId, indicatorId) => `${chartId}-legend-group-${indicatorId}`;
