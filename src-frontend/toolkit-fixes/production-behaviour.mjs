// The toolkit's readable development build is what we patch, but the page must behave
// as the production build does. These are the development build's extra checks and
// warnings, each removed so that the same calls succeed or fail exactly as they do
// with the production build (where the same source compiles them away).
export const PRODUCTION_BEHAVIOUR = {
  name: 'production behaviour',
  replacements: [
    // Data order and value types are checked only in development: production accepts
    // unordered data in setData and leaves the outcome to the data layer.
    [`        setData(data) {
            checkItemsAreOrdered(data, this._private__horzScaleBehavior);
            checkSeriesValuesType(this._internal__series._internal_seriesType(), data);
            this._internal__dataUpdatesConsumer._internal_applyNewData(this._internal__series, data);`,
    `        setData(data) {
            this._internal__dataUpdatesConsumer._internal_applyNewData(this._internal__series, data);`],
    [`        update(bar, historicalUpdate = false) {
            checkSeriesValuesType(this._internal__series._internal_seriesType(), [bar]);
`,
    `        update(bar, historicalUpdate = false) {
`],
    [`        createPriceLine(options) {
            checkPriceLineOptions(options);
`,
    `        createPriceLine(options) {
`],
    // An unknown price scale id fails in production too, only with another error.
    [`            if (res === null) {
                {
                    throw new Error(\`Trying to apply price scale options with incorrect ID: \${priceScaleId}\`);
                }
            }
`,
    ''],
    [`    function warn(msg) {
        {
            // eslint-disable-next-line no-console
            console.warn(msg);
        }
    }`,
    `    function warn(msg) {
    }`],
    [`        applyOptions(options) {
            {
                const colorSpace = options.layout?.colorSpace;
                if (colorSpace !== undefined && colorSpace !== this.options().layout.colorSpace) {
                    throw new Error(\`colorSpace option should not be changed once the chart has been created.\`);
                }
                const colorParsers = options.layout?.colorParsers;
                if (colorParsers !== undefined && colorParsers !== this.options().layout.colorParsers) {
                    throw new Error(\`colorParsers option should not be changed once the chart has been created.\`);
                }
            }
            this._private__chartWidget._internal_applyOptions(toInternalOptions(options));`,
    `        applyOptions(options) {
            this._private__chartWidget._internal_applyOptions(toInternalOptions(options));`],
    // Date strings are checked against yyyy-mm-dd only in development; production
    // leaves them to the Date constructor.
    [`    function stringToBusinessDay(value) {
        {
            // in some browsers (I look at your Chrome) the Date constructor may accept invalid date string
            // but parses them in 'implementation specific' way
            // for example 2019-1-1 isn't the same as 2019-01-01 (for Chrome both are 'valid' date strings)
            // see https://bugs.chromium.org/p/chromium/issues/detail?id=968939
            // so, we need to be sure that date has valid format to avoid strange behavior and hours of debugging
            // but let's do this in development build only because of perf
            if (!validDateRegex.test(value)) {
                throw new Error(\`Invalid date string=\${value}, expected format=yyyy-mm-dd\`);
            }
        }
`,
    `    function stringToBusinessDay(value) {
`],
  ],
};
