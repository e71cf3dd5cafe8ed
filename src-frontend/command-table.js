// The dispatcher's tables: controller action name -> handler(chart, fields, chartId), one
// entry for each command of the declaration (core/protocol/commands.json), and the kind
// of thing a command's target names -> whether one exists. It sits
// above the subsystems, whose handlers it gathers, so that core imports none of them;
// the page's start-up hands it to the queue. Page code calls the plain functions of the
// owning modules. `ensurePaneLayout` is published here for page code outside our
// modules and is not a controller action: the declaration does not name it.
import { set_layout } from './core/chart-grid.js';
import { show_notification } from './chrome/notifications.js';
import { hide_loading } from './core/loader.js';
import {
  create_line_series, create_area_series, create_candlestick_series, create_histogram_series,
  update_series_options, remove_series, clear_all_series,
} from './core/series.js';
import {
  set_series_data, update_series_data, set_volume_data, update_volume_data, prepend_series_data, volumeExists,
} from './core/series-data.js';
import { seriesExists } from './core/registries.js';
import { subscribe, unsubscribe } from './core/subscriptions.js';
import {
  configure_chart, configure_price_scale, fit_content, set_visible_range, set_crosshair_mode,
  set_timezone, set_tooltip, set_watermark, take_screenshot,
} from './core/view-commands.js';
import { set_sync } from './core/sync.js';
import { ensurePaneLayout } from './indicators/panes.js';
import {
  register_indicator_metadata, update_indicator, remove_indicator, open_indicator_settings, indicatorExists,
} from './indicators/registry.js';
import { set_legend_visibility } from './indicators/legend.js';
import { update_positions, update_history } from './chrome/positions-panel.js';
import { set_trading_visibility } from './chrome/trading-visibility.js';
import { update_trend, set_trend_info_visibility } from './chrome/trend-panel.js';
import {
  add_marker, add_markers_bulk, remove_marker, update_marker, remove_all_markers,
} from './annotations/marker-commands.js';
import { MarkerManager } from './annotations/marker-manager.js';
import {
  PriceLineManager, create_price_line, update_price_line, remove_price_line,
} from './annotations/price-lines.js';
import { create_segmented_line, create_segmented_band } from './annotations/segmented-commands.js';
import {
  BoxManager, create_box, update_box, remove_box, remove_all_boxes,
} from './annotations/boxes.js';
import {
  PositionToolManager, create_position, update_position, remove_position, remove_all_positions,
} from './annotations/position-tools.js';
import {
  LineToolManager, create_line_tool, update_line_tool, remove_line_tool, remove_all_line_tools,
} from './annotations/line-tools.js';
import {
  HandDrawnManager, create_drawing, update_drawing, remove_drawing, remove_all_drawings, list_drawings,
} from './annotations/hand-drawn.js';
import { echo } from './core/host.js';

export const CommandHandlers = {
  set_layout, show_notification, hide_loading,
  create_line_series, create_area_series, create_candlestick_series, create_histogram_series,
  update_series_options, remove_series, clear_all_series,
  set_series_data, update_series_data, set_volume_data, update_volume_data, prepend_series_data,
  configure_chart, configure_price_scale, fit_content, set_visible_range, set_crosshair_mode,
  set_timezone, set_tooltip, set_watermark, take_screenshot,
  set_sync,
  add_marker, add_markers_bulk, remove_marker, update_marker, remove_all_markers,
  create_price_line, update_price_line, remove_price_line,
  create_segmented_line, create_segmented_band,
  register_indicator_metadata, update_indicator, remove_indicator, open_indicator_settings,
  set_legend_visibility,
  update_positions, update_history, set_trading_visibility,
  update_trend, set_trend_info_visibility,
  create_box, update_box, remove_box, remove_all_boxes,
  create_position, update_position, remove_position, remove_all_positions,
  create_line_tool, update_line_tool, remove_line_tool, remove_all_line_tools,
  create_drawing, update_drawing, remove_drawing, remove_all_drawings, list_drawings,
  subscribe, unsubscribe,
  echo,
  ensurePaneLayout,
};

// A command naming a thing of one of these kinds that does not exist does nothing, and
// the dispatcher says so.
export const TargetLookups = {
  series: seriesExists,
  volume: volumeExists,
  marker: (markerId, { id }, chartId) => MarkerManager.hasMarker(id, markerId, chartId),
  'price line': (lineId) => PriceLineManager.has(lineId),
  box: (id) => BoxManager.has(id),
  'position tool': (id) => PositionToolManager.has(id),
  'line tool': (id) => LineToolManager.has(id),
  drawing: (id) => HandDrawnManager.has(id),
  indicator: indicatorExists,
};
