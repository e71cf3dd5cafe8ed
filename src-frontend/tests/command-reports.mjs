// The page's log records about commands, as the host received them through page_log:
// { level, message, line } each, oldest first.
export async function commandReports(page) {
  return (await page.invokes('page_log')).map((call) => call.args);
}
